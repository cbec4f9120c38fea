/*
 * Fixes the answers that mark an IO as cyclic and reply-reading, and visits its one setting, the
 * request flag, once the shared property IO fields are through.
 */
#include "ZuClockReadPropertyIO.h"

namespace zuconfiguration {

void ZuClockReadPropertyIO::LoopFields(FieldsLooper &looper) const
{
    LoopPropertyIOFields(looper) && looper.Visit(QStringLiteral("NeedRequest"), m_needRequest);
}

bool ZuClockReadPropertyIO::IsClockIO() const
{
    return true;
}

bool ZuClockReadPropertyIO::IsNeedRequest() const
{
    return m_needRequest;
}

bool ZuClockReadPropertyIO::IsAcceptResult() const
{
    return true;
}

IOKind ZuClockReadPropertyIO::GetIOKind() const
{
    return ClockReadPropertyIO;
}

} // namespace zuconfiguration
