/*
 * Carries local deletions to the remote database, then one folder with its history. A pass sends
 * the file ids of the picked WebDelete tasks in one remote call; once that has succeeded, each
 * deletion is finished locally and its task advanced. The folder step comes last and does nothing
 * without an id.
 */
#include "LocalToWebThread.h"

#include "CatalogTreeItem.h"
#include "DBFile.h"
#include "FileAutoLocker.h"
#include "FileTask.h"
#include "FlowOperations.h"
#include "IDataBaseLocal.h"
#include "IFileManager.h"
#include "MirrorFlowTables.h"
#include "ZuSmartList.h"

#include <QFile>

#include <memory>

namespace file_browser {

LocalToWebThread::LocalToWebThread(IDataBaseLocal *local, IDataBase *web, IFileManager *manager)
    : IDBAndWebTaskThread(web, local, manager)
{
    start();
}

LocalToWebThread::~LocalToWebThread()
{
    EndAndWait();
}

bool LocalToWebThread::RunDbLoop(const QUuid *fileId)
{
    IFileManager &manager = *GetManager();
    const ZuSmartList<FileTask> tasks(manager.PickTasksByStatus(fileId, WebDelete, {}));
    QList<QUuid> ids;
    for (const FileTask *task : tasks.list)
        ids.append(task->fileGuid);
    // A failed call ends the pass here, with the tasks still stored and no local row touched.
    if (!GetWeb()->DeleteDbFiles(ids))
        return true;
    const QSharedPointer<FlowNode> node = MakeFlowNode(WebDelete);
    for (const FileTask *task : tasks.list) {
        if (FinishLocalDeletion(task->fileGuid))
            AdvanceTask(*node, *task, task->fileGuid, manager, nullptr, IdentityFlowMapping(), 0, 0, false);
    }
    SyncFolderToWeb(fileId);
    return tasks.list.isEmpty();
}

bool LocalToWebThread::FinishLocalDeletion(const QUuid &id)
{
    // The task is stored before the row is deleted: a deletion cut short in between left the row.
    const std::unique_ptr<DBFile> file(GetLocal()->GetDBFile(id, nullptr));
    if (!file)
        return true;
    IFileManager &manager = *GetManager();
    if (!GetLocal()->DeleteDbFile(id))
        return false;
    // The record was read before its row was deleted, so the name of the working copy is still
    // known here.
    const QString name = file->GetDiskFileName();
    if (!name.isEmpty()) {
        // Held to the end of this block only, so the notifications below run without the busy
        // entry.
        FileAutoLocker busy(id, &manager);
        QFile::remove(manager.GetDiskPath(name));
    }
    manager.NotifyFilesDeleted({id});
    manager.NotifyStatusChanged();
    return true;
}

void LocalToWebThread::SyncFolderToWeb(const QUuid *id)
{
    if (!id || id->isNull())
        return;
    const std::unique_ptr<CatalogTreeItem> localFolder(GetLocal()->GetDBTree(*id));
    if (!localFolder)
        return;
    const std::unique_ptr<CatalogTreeItem> remoteFolder(GetWeb()->GetDBTree(*id));
    const bool present = remoteFolder || GetWeb()->InsertDBTree(*localFolder);
    if (!present)
        return;
    // A folder just inserted needs no update; one the remote already had is brought from its
    // remote state to the local one.
    if (remoteFolder && !GetWeb()->UpdateDBTree(*remoteFolder, *localFolder))
        return;
    // The local side is the source, so history entries only the remote has are deleted there.
    MirrorFlowTables(*GetLocal(), *GetWeb(), localFolder->keyGuid);
}

} // namespace file_browser
