/*
 * Stands in for the web service by answering from maps of files, deleted files and flow entries. A
 * call first passes through Enter, which notes its name and may throw, and then takes the lock to
 * read or change the maps. Readers hand out new copies, so callers own what they get and cannot
 * alter the store through it. The methods are const because the interface says so, and the state
 * they change is mutable.
 */
#include "MemoryWebDatabase.h"

#include "CatalogTreeItem.h"
#include "file_browser/ZuDBException.h"

#include <algorithm>

using namespace file_browser;

MemoryWebDatabase::MemoryWebDatabase() = default;
MemoryWebDatabase::~MemoryWebDatabase() = default;

void MemoryWebDatabase::Enter(const QString &name) const
{
    bool fails = failing;
    {
        QMutexLocker locker(&lock);
        // Noted before the throw, so CallCount includes failed attempts, which lets a test count
        // retries.
        calls.append(name);
        fails = fails || failingCalls.contains(name);
    }
    if (fails)
        throw ZuDBException(QStringLiteral("网络调用失败"));
}

int MemoryWebDatabase::CallCount(const QString &name) const
{
    QMutexLocker locker(&lock);
    // Compares whole names, so counting "GetDBFile" does not include "GetDBFiles".
    return calls.count(name);
}

QList<DBFile *> MemoryWebDatabase::Page(const QMap<QUuid, DBFile> &source, long onePage, long pageNumber,
                                        const QList<QUuid> &skipIds) const
{
    QList<DBFile> listed;
    // Skipped ids drop out before paging, so page numbers count what is left and not the full
    // store.
    for (const DBFile &file : source) {
        if (!skipIds.contains(file.keyGuid))
            listed.append(file);
    }
    // The map yields files in key order and the sort is stable, so files with the same date keep
    // that order and pages do not change between calls.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const DBFile &a, const DBFile &b) { return a.registerDate > b.registerDate; });
    // With onePage 10, page 3 takes entries 20 to 29. Pages 0 and 1 both give the first ten, a
    // page past the end is empty, and onePage of 0 or less returns the whole list.
    if (onePage > 0)
        listed = listed.mid(int(qMax(0L, pageNumber - 1) * onePage), int(onePage));
    QList<DBFile *> result;
    for (const DBFile &file : listed)
        result.append(new DBFile(file));
    return result;
}

QList<CatalogTreeItem *> MemoryWebDatabase::GetTreeList(const QUuid *, IWebResponseListener *) const
{
    Enter(QStringLiteral("GetTreeList"));
    return {};
}

QList<DBFile *> MemoryWebDatabase::GetDBFiles(const QUuid *, long onePage, long pageNumber,
                                              const QList<QUuid> &skipIds, IWebResponseListener *) const
{
    Enter(QStringLiteral("GetDBFiles"));
    // Taken after Enter has released it: the mutex is not recursive, so calling Enter with the
    // lock held would deadlock.
    QMutexLocker locker(&lock);
    // A call that threw in Enter does not get here, so listedPages can be shorter than the count
    // of GetDBFiles calls.
    listedPages.append(pageNumber);
    return Page(files, onePage, pageNumber, skipIds);
}

DBFile *MemoryWebDatabase::GetDBFile(const QUuid &key, IWebResponseListener *) const
{
    Enter(QStringLiteral("GetDBFile"));
    QMutexLocker locker(&lock);
    return files.contains(key) ? new DBFile(files.value(key)) : nullptr;
}

QList<DBFile *> MemoryWebDatabase::GetDeletedDBFiles(const QUuid *, long onePage, long pageNumber,
                                                     const QList<QUuid> &skipIds, IWebResponseListener *) const
{
    Enter(QStringLiteral("GetDeletedDBFiles"));
    QMutexLocker locker(&lock);
    return Page(deleted, onePage, pageNumber, skipIds);
}

DBFile *MemoryWebDatabase::GetDeletedDBFile(const QUuid &key, IWebResponseListener *) const
{
    Enter(QStringLiteral("GetDeletedDBFile"));
    QMutexLocker locker(&lock);
    return deleted.contains(key) ? new DBFile(deleted.value(key)) : nullptr;
}

QList<FlowTable *> MemoryWebDatabase::GetFlowTables(const QUuid &parentId, IWebResponseListener *) const
{
    Enter(QStringLiteral("GetFlowTables"));
    QMutexLocker locker(&lock);
    QList<FlowTable *> result;
    for (const FlowTable &entry : flows) {
        if (entry.parentGuid == parentId)
            result.append(new FlowTable(entry));
    }
    return result;
}

QList<FlowTable *> MemoryWebDatabase::GetDeletedFlowTables(const QUuid &, IWebResponseListener *) const
{
    Enter(QStringLiteral("GetDeletedFlowTables"));
    return {};
}

FlowTable *MemoryWebDatabase::GetFlowTable(const QUuid &key, IWebResponseListener *) const
{
    Enter(QStringLiteral("GetFlowTable"));
    QMutexLocker locker(&lock);
    return flows.contains(key) ? new FlowTable(flows.value(key)) : nullptr;
}

bool MemoryWebDatabase::InsertDBFile(const DBFile &file) const
{
    Enter(QStringLiteral("InsertDBFile"));
    QMutexLocker locker(&lock);
    // A key that is already stored is refused and the old record stays.
    if (refusing || files.contains(file.keyGuid))
        return false;
    files.insert(file.keyGuid, file);
    return true;
}

bool MemoryWebDatabase::UpdateDBFile(const DBFile &, const DBFile &after) const
{
    Enter(QStringLiteral("UpdateDBFile"));
    QMutexLocker locker(&lock);
    // The record is found by the key of the new version; the earlier version is ignored, so a
    // stale one causes no conflict.
    if (refusing || !files.contains(after.keyGuid))
        return false;
    DBFile stored = after;
    // With 5 stored and 3 sent the result is 6; with 5 stored and 8 sent it is 9. The sender's own
    // copy keeps its old value, so it must fetch the file again to learn the new one.
    if (!keepsRightCode)
        stored.rightCode = qMax(after.rightCode, files.value(after.keyGuid).rightCode) + 1;
    files.insert(after.keyGuid, stored);
    return true;
}

bool MemoryWebDatabase::DeleteDbFile(const QUuid &key) const
{
    // Noted as "DeleteDbFiles", so CallCount and failingCalls must use that name for single
    // deletes too.
    return DeleteDbFiles({key});
}

bool MemoryWebDatabase::DeleteDbFiles(const QList<QUuid> &keys) const
{
    // Comes before Enter, so an empty list leaves no note and succeeds even while failing or
    // refusing is set.
    if (keys.isEmpty())
        return true;
    Enter(QStringLiteral("DeleteDbFiles"));
    QMutexLocker locker(&lock);
    if (refusing)
        return false;
    for (const QUuid &key : keys) {
        // The record moves to deleted, where GetDeletedDBFile finds it. Unknown keys are passed
        // over and the answer is still true.
        if (files.contains(key))
            deleted.insert(key, files.take(key));
    }
    return true;
}

bool MemoryWebDatabase::InsertFlowTable(const FlowTable &entry) const
{
    Enter(QStringLiteral("InsertFlowTable"));
    QMutexLocker locker(&lock);
    if (refusing)
        return false;
    // Unlike InsertDBFile, an entry with a known key is replaced.
    flows.insert(entry.keyGuid, entry);
    return true;
}

bool MemoryWebDatabase::DeleteFlowTable(const QUuid &key) const
{
    Enter(QStringLiteral("DeleteFlowTable"));
    QMutexLocker locker(&lock);
    // Refusing is tested first, so a refused delete removes nothing. An unknown key also answers
    // false.
    return !refusing && flows.remove(key) > 0;
}

qint64 MemoryWebDatabase::GetFileCount(const DBFile::FileStatus *, const bool *) const
{
    Enter(QStringLiteral("GetFileCount"));
    QMutexLocker locker(&lock);
    // The status and data filters are ignored: this is the number of stored files, without the
    // deleted ones.
    return files.size();
}

qint64 MemoryWebDatabase::GetFileSize(const DBFile::FileStatus *, const bool *) const
{
    Enter(QStringLiteral("GetFileSize"));
    return 0;
}

bool MemoryWebDatabase::InsertDBTree(const CatalogTreeItem &) const
{
    Enter(QStringLiteral("InsertDBTree"));
    // Folders are not stored; the tree operations just note the call and answer by the refusing
    // flag.
    return !refusing;
}

bool MemoryWebDatabase::DeleteDBTree(const QUuid &) const
{
    Enter(QStringLiteral("DeleteDBTree"));
    return !refusing;
}

bool MemoryWebDatabase::UpdateDBTree(const CatalogTreeItem &, const CatalogTreeItem &) const
{
    Enter(QStringLiteral("UpdateDBTree"));
    return !refusing;
}

CatalogTreeItem *MemoryWebDatabase::GetDBTree(const QUuid &) const
{
    Enter(QStringLiteral("GetDBTree"));
    return nullptr;
}
