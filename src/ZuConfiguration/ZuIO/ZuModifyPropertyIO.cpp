/*
 * Fixes the answers for an IO that stays out of the clock cycle and needs a request. Its reply
 * flag is a field, visited only when the visit of the shared property IO fields answers true.
 */
#include "ZuModifyPropertyIO.h"

namespace zuconfiguration {

void ZuModifyPropertyIO::LoopFields(FieldsLooper &looper) const
{
    LoopPropertyIOFields(looper) && looper.Visit(QStringLiteral("AcceptResult"), m_acceptResult);
}

bool ZuModifyPropertyIO::IsClockIO() const
{
    return false;
}

bool ZuModifyPropertyIO::IsNeedRequest() const
{
    return true;
}

bool ZuModifyPropertyIO::IsAcceptResult() const
{
    return m_acceptResult;
}

IOKind ZuModifyPropertyIO::GetIOKind() const
{
    return ModifyPropertyIO;
}

QSharedPointer<ZuIPackage> ZuModifyPropertyIO::CreateRequestPackage(const IOArguments &arguments)
{
    return BuildRequestPackage(arguments);
}

} // namespace zuconfiguration
