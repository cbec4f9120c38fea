/*
 * Holds one history entry, offers its fields to a looper, and tells whether the entry belongs to a
 * given file.
 */
#include "FlowTable.h"

namespace file_browser {

FlowTable::FlowTable() = default;

FlowTable::FlowTable(const QUuid &parentGuid, const QDateTime &registerDate, const QString &reason, int rightCode)
    : keyGuid(QUuid::createUuid())
    , parentGuid(parentGuid)
    , registerDate(registerDate)
    , reason(reason)
    , rightCode(rightCode)
{
}

FlowTable::FlowTable(const FlowTable &other) = default;
FlowTable &FlowTable::operator=(const FlowTable &other) = default;
FlowTable::~FlowTable() = default;

void FlowTable::LoopFields(FieldsLooper &looper) const
{
    looper.Visit(QStringLiteral("KeyGuid"), keyGuid)
        && looper.Visit(QStringLiteral("ParentGuid"), parentGuid)
        && looper.Visit(QStringLiteral("RegisterDate"), registerDate)
        && looper.Visit(QStringLiteral("Reason"), reason)
        && looper.Visit(QStringLiteral("RightCode"), rightCode);
}

QString FlowTable::FaultAsEntryOf(const QUuid &fileId) const
{
    // The key is tested first because the later messages identify the entry by it; a matching
    // parent does not excuse a null key.
    if (keyGuid.isNull())
        return QStringLiteral("an entry has no key");
    // This comes before the null test, so an entry with a null parent passes when fileId is null
    // too.
    if (parentGuid == fileId)
        return QString();
    if (parentGuid.isNull())
        return QStringLiteral("entry %1 names no file").arg(keyGuid.toString());
    return QStringLiteral("entry %1 names file %2").arg(keyGuid.toString(), parentGuid.toString());
}

} // namespace file_browser
