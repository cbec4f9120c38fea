#include "WebToLocalThread.h"

#include "CabinetLog.h"
#include "DBFile.h"
#include "FileAutoLocker.h"
#include "FileTask.h"
#include "FlowOperations.h"
#include "IDataBaseLocal.h"
#include "IFileManager.h"
#include "MirrorFlowTables.h"
#include "ZuSmartList.h"

#include <memory>

namespace file_browser {

WebToLocalThread::WebToLocalThread(IDataBaseLocal *local, IDataBase *web, IFileManager *manager)
    : IDBAndWebTaskThread(web, local, manager)
{
    start();
}

WebToLocalThread::~WebToLocalThread()
{
    EndAndWait();
}

bool WebToLocalThread::RunDbLoop(const QUuid *fileId)
{
    IFileManager &manager = *GetManager();
    const ZuSmartList<FileTask> deletions(manager.PickTasksByStatus(fileId, LocalDelete, GetFailedTasks()));
    if (!deletions.list.isEmpty()) {
        QList<QUuid> ids;
        for (const FileTask *task : deletions.list)
            ids.append(task->fileGuid);
        if (!DeleteLocalFiles(ids)) {
            for (const FileTask *task : deletions.list)
                NoteFailedTask(task->keyGuid);
            return false;
        }
        const QSharedPointer<FlowNode> node = MakeFlowNode(LocalDelete);
        for (const FileTask *task : deletions.list)
            AdvanceTask(*node, *task, task->fileGuid, manager, nullptr, IdentityFlowMapping(), 0, 0, false);
        manager.NotifyStatusChanged();
    }

    const std::unique_ptr<FileTask> task(manager.PickTaskByStatus(fileId, WebToLocal, GetFailedTasks()));
    if (!task)
        return true;
    const std::unique_ptr<DBFile> remote(GetWeb()->GetDBFile(task->fileGuid, nullptr));
    if (!remote || remote->keyGuid != task->fileGuid || !IsAcceptableWebRecord(*remote)) {
        if (!manager.DeleteTask(*task, nullptr))
            NoteFailedTask(task->keyGuid);
        return false;
    }
    const std::unique_ptr<DBFile> localFile(GetLocal()->GetDBFile(task->fileGuid, nullptr));
    ZU_CABINET_DEBUG() << QStringLiteral("开始下载数据") + remote->GetDiskFileName();
    if (!StoreWebRecord(localFile.get(), *remote)) {
        NoteFailedTask(task->keyGuid);
        return false;
    }
    AdvanceTask(*MakeFlowNode(WebToLocal), *task, remote->keyGuid, manager, remote.get(),
                WebToLocalFlowMapping(localFile.get(), *remote), 0, 0, false);
    manager.NotifyStatusChanged();
    return false;
}

bool WebToLocalThread::DeleteLocalFiles(const QList<QUuid> &ids)
{
    IFileManager &manager = *GetManager();
    for (const QUuid &id : ids) {
        const std::unique_ptr<DBFile> file(GetLocal()->GetDBFile(id, nullptr));
        if (file)
            manager.ClearWarning(*file);
    }
    if (!GetLocal()->DeleteDbFiles(ids))
        return false;
    manager.NotifyFilesDeleted(ids);
    return true;
}

bool WebToLocalThread::StoreWebRecord(const DBFile *localFile, const DBFile &remote)
{
    IFileManager &manager = *GetManager();
    FileAutoLocker busy(remote.keyGuid, &manager);
    if (localFile) {
        if (!GetLocal()->UpdateDBFile(*localFile, remote))
            return false;
        manager.NotifyFileChanged(localFile, remote);
    } else {
        if (!GetLocal()->InsertDBFile(remote))
            return false;
        manager.NotifyFileAdded(remote);
    }
    MirrorFlowTables(*GetWeb(), *GetLocal(), remote.keyGuid);
    return true;
}

} // namespace file_browser
