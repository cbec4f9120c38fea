/*
 * Adds an order number to the shared file behaviour and stores it with the other fields. The
 * number is only kept here; sorting is left to the user of GetOrderIndex.
 */
#include "ZuAdvantageFile.h"

namespace zudeployer {

ZuAdvantageFile::ZuAdvantageFile() = default;

ZuAdvantageFile::ZuAdvantageFile(const QString &fileName, const QString &md5, long order)
    : ZuAFile(fileName, md5)
    , m_order(order)
{
}

ZuAdvantageFile::ZuAdvantageFile(const ZuAdvantageFile &other) = default;

ZuAdvantageFile::~ZuAdvantageFile() = default;

ZuIFile *ZuAdvantageFile::Clone() const
{
    return new ZuAdvantageFile(*this);
}

FileKind ZuAdvantageFile::GetFileKind() const
{
    return FileAdvantage;
}

bool ZuAdvantageFile::OnDownloaded(const ZuIFileInfoHelper &helper) const
{
    // An empty md5 gives false as well, since CheckDownloaded refuses a file listed without one.
    return CheckDownloaded(helper);
}

void ZuAdvantageFile::LoopFields(FieldsLooper &looper) const
{
    ZuAFile::LoopFields(looper);
    // Offered even if the looper stopped earlier, because the base loop returns nothing.
    looper.Visit(QStringLiteral("order"), m_order);
}

long ZuAdvantageFile::GetOrderIndex() const
{
    return m_order;
}

void ZuAdvantageFile::SetOrderIndex(long order)
{
    m_order = order;
}

} // namespace zudeployer
