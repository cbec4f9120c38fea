#include "WebToLocalThread.h"

#include "CabinetArchive.h"
#include "CabinetLog.h"
#include "DBFile.h"
#include "FileAutoLocker.h"
#include "FileTask.h"
#include "FlowOperations.h"
#include "IDataBaseLocal.h"
#include "IFileManager.h"
#include "MirrorFlowTables.h"
#include "ZuSmartList.h"
#include "file_browser/FileDownloadThread.h"

#include <QFile>
#include <QFileInfo>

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
    // Whether the content is here is read from what is stored: a record stored by a pass that did
    // not get as far as advancing its task names content that never came.
    const QString storedMd5 = localFile && localFile->md5 == remote->md5 ? StoredContentMd5(*localFile) : QString();
    ZU_CABINET_DEBUG() << QStringLiteral("开始下载数据") + remote->GetDiskFileName();
    if (!StoreWebRecord(localFile.get(), *remote)) {
        NoteFailedTask(task->keyGuid);
        return false;
    }
    // Outside the file's busy entry: the user's OpenFile waits for that entry, and this is a remote
    // call. When it fails, or the reply is no history of this file, the task stays, and the next
    // round stores the record and mirrors again; a reply refused for this file is this task's
    // failure alone, so the passes of this round go on with the other tasks.
    if (!MirrorFlowTables(*GetWeb(), *GetLocal(), remote->keyGuid)) {
        NoteFailedTask(task->keyGuid);
        return false;
    }
    AdvanceTask(*MakeFlowNode(WebToLocal), *task, remote->keyGuid, manager, remote.get(),
                WebToLocalFlowMapping(localFile.get(), *remote, storedMd5), 0, 0, false);
    manager.NotifyStatusChanged();
    return false;
}

QString WebToLocalThread::StoredContentMd5(const DBFile &file) const
{
    QByteArray archive;
    GetLocal()->ReadFileData(file, archive);
    return archive.isEmpty() ? QString() : CabinetArchive::ContentMd5(archive);
}

bool WebToLocalThread::DeleteLocalFiles(const QList<QUuid> &ids)
{
    IFileManager &manager = *GetManager();
    for (const QUuid &id : ids) {
        const std::unique_ptr<DBFile> file(GetLocal()->GetDBFile(id, nullptr));
        if (!file)
            continue;
        manager.ClearWarning(*file);
        // The working copy and a download begun go before the row that names them: once the row
        // is gone nothing would know their names.
        const QString name = file->GetDiskFileName();
        if (name.isEmpty())
            continue;
        const QString workingCopy = manager.GetDiskPath(name);
        FileAutoLocker busy(file->keyGuid, &manager);
        for (const QString &path : {workingCopy, FileDownloadThread::PartPath(workingCopy),
                                    FileDownloadThread::MarkerPath(workingCopy)}) {
            if (QFileInfo::exists(path) && !QFile::remove(path)) {
                ZU_CABINET_DEBUG() << path + QStringLiteral("被占用了");
                return false;
            }
        }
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
    return true;
}

} // namespace file_browser
