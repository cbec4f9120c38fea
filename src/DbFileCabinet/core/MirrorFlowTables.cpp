/*
 * Brings one database's history of an id in line with another's by comparing keys, and screens
 * remote file records before they are taken in. Both lists are read, and the source list is
 * checked, before the first write, so a refused reply or a faulty source entry changes nothing.
 */
#include "MirrorFlowTables.h"

#include "CabinetLog.h"
#include "DBFile.h"
#include "FlowTable.h"
#include "IDataBase.h"
#include "ZuSmartList.h"
#include "file_browser/ZuRefusedReplyException.h"

#include <QSet>

namespace file_browser {

namespace {

QSet<QUuid> keysOf(const QList<FlowTable *> &entries)
{
    QSet<QUuid> keys;
    for (const FlowTable *entry : entries)
        keys.insert(entry->keyGuid);
    return keys;
}

} // namespace

bool MirrorFlowTables(const IDataBase &source, const IDataBase &target, const QUuid &id)
{
    ZuSmartList<FlowTable> sourceList;
    ZuSmartList<FlowTable> targetList;
    try {
        sourceList.list = source.GetFlowTables(id, nullptr);
        for (const FlowTable *entry : sourceList.list) {
            // One faulty entry rejects the whole list: mirroring a list that belongs to another id
            // would delete the target's own entries as missing from the source.
            const QString fault = entry->FaultAsEntryOf(id);
            if (!fault.isEmpty()) {
                ZU_CABINET_DEBUG() << QStringLiteral("history of %1 not mirrored: %2").arg(id.toString(), fault);
                return false;
            }
        }
        targetList.list = target.GetFlowTables(id, nullptr);
    } catch (const ZuRefusedReplyException &) {
        // The database that refused its reply has logged why.
        ZU_CABINET_DEBUG() << QStringLiteral("history of %1 not mirrored: a reply was refused").arg(id.toString());
        return false;
    }
    // With keys A and B in the source and B and C in the target, A is inserted, C is deleted and B
    // is left alone, even if its other fields differ.
    const QSet<QUuid> sourceKeys = keysOf(sourceList.list);
    const QSet<QUuid> targetKeys = keysOf(targetList.list);
    for (const FlowTable *entry : sourceList.list) {
        if (!targetKeys.contains(entry->keyGuid))
            target.InsertFlowTable(*entry);
    }
    for (const FlowTable *entry : targetList.list) {
        if (!sourceKeys.contains(entry->keyGuid))
            target.DeleteFlowTable(entry->keyGuid);
    }
    return true;
}

bool IsAcceptableWebRecord(const DBFile &record)
{
    if (record.keyGuid.isNull() || !DBFile::IsSafeNamePart(record.extensionName)) {
        ZU_CABINET_DEBUG() << QStringLiteral("远程文件记录无效，已忽略：") << record.keyGuid.toString()
                           << record.extensionName;
        return false;
    }
    return true;
}

} // namespace file_browser
