/*
 * Keeps files in step between a folder tree cached in memory, records and tasks in a local
 * database, working copies on disk and a web service. User operations change a record or working
 * copy and then start or finish a flow step, whose tasks the worker threads carry out. The tree is
 * guarded by m_treeMutex and most user operations by m_opMutex, which is taken first where both
 * are held. The UI knows cached objects by their addresses, so a handle is looked up in the tree
 * before it is used. StartWorkers sets the workers going, and EndAll stops them.
 */
#include "FileManagerDB.h"

#include "CabinetLog.h"
#include "CabinetPrompts.h"
#include "DBFile.h"
#include "DataBaseLocalMdb.h"
#include "DataBaseWebService.h"
#include "DiskToLocalDBThread.h"
#include "FileMD5.h"
#include "FileScanLocalDBMD5Thread.h"
#include "FileTask.h"
#include "FlowOperations.h"
#include "FlowTable.h"
#include "ZuBaseFunction.h"
#include "IFileTransferListener.h"
#include "IRightCheck.h"
#include "IUiFileFiller.h"
#include "IUiTreeFiller.h"
#include "LocalDBToDiskThread.h"
#include "LocalToWebThread.h"
#include "RemoteCallThread.h"
#include "WebScanThread.h"
#include "WebRevision.h"
#include "WebToLocalThread.h"
#include "ZuSmartList.h"
#include "file_browser/FileExchangeThread.h"
#include "file_browser/ZuDBException.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace file_browser {

namespace {

const QString TipDateFormat = QStringLiteral("yyyy年MM月dd日 hh时mm分ss秒");

// The UI gets an object's address as a plain number. It is of use only while the object stays in
// the cache; a null pointer, for an object that is not cached, becomes 0.
qint64 handleOf(const void *object)
{
    return qint64(reinterpret_cast<quintptr>(object));
}

// Copies source over target in one step: target is the old file or the whole new one.
bool replaceFile(const QString &source, const QString &target)
{
    QFile input(source);
    QSaveFile output(target);
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly))
        return false;
    // Copies in blocks of 1 MiB, so a large file is not held in memory whole. A file of 2.5 MiB
    // takes three blocks and a fourth, empty read that ends the loop.
    for (;;) {
        const QByteArray block = input.read(1048576);
        if (block.isEmpty())
            break;
        if (output.write(block) != block.size())
            return false;
    }
    // An empty block can also come from a read error, so atEnd has to confirm that the whole
    // source was read. Without commit the QSaveFile is discarded and the target stays as it was.
    return input.atEnd() && output.commit();
}

} // namespace

// m_web goes to the workers and m_userWeb, copied from it, to the calls made for the user; EndAll
// aborts the two at different points. No worker runs yet after construction: StartWorkers is a
// separate step.
FileManagerDB::FileManagerDB(const InitParam &param)
    : m_webService(param.webService)
    , m_local(std::make_unique<DataBaseLocalMdb>(param.mdbPath, QString(), QString()))
    , m_web(std::make_unique<DataBaseWebService>(param.userId, param.moduleId, param.webService))
    , m_userWeb(std::make_unique<DataBaseWebService>(*m_web))
    , m_listener(param.listener)
    , m_rightCheck(param.rightCheck)
    , m_userId(param.userId)
    , m_moduleId(param.moduleId)
    , m_fileServer(param.fileServer)
    , m_prompts(std::make_shared<CabinetPrompts>())
    , m_transferLimit(FileExchangeThread::DefaultTransferLimit)
    , m_callThread(std::make_unique<RemoteCallThread>())
{
    // Workers and user operations both read and write tasks, so their table is seen to before
    // either can begin.
    m_local->MakesureTaskTable();
}

FileManagerDB::~FileManagerDB()
{
    EndAll();
}

// Aborting the user's web calls before ending the call thread lets a job that waits for the
// service come back early. The workers are ended last.
void FileManagerDB::EndAll()
{
    m_userWeb->AbortCalls();
    m_callThread->End();
    EndThreads();
}

bool FileManagerDB::RunLater(std::function<void()> job)
{
    return m_callThread->Post(std::move(job));
}

void FileManagerDB::SetWebTimeout(int msecs)
{
    m_web->SetTimeout(msecs);
    m_userWeb->SetTimeout(msecs);
}

// Does nothing after Refuse. To be called once per set of workers: a second call would overwrite
// the pointers, and EndThreads could no longer reach the first set.
void FileManagerDB::StartWorkers(bool withLocalToWeb)
{
    if (!m_open)
        return;
    IDataBaseLocal *local = m_local.get();
    IDataBase *web = m_web.get();
    // Each worker starts its thread in its constructor and deletes itself when it has finished.
    m_exchangeThread = new FileExchangeThread(web, local, this);
    m_exchangeThread->SetTransferLimit(m_transferLimit);
    m_localToDiskThread = new LocalDBToDiskThread(local, this);
    m_diskToLocalThread = new DiskToLocalDBThread(local, this);
    m_md5ScanThread = new FileScanLocalDBMD5Thread(local, this);
    m_webToLocalThread = new WebToLocalThread(local, web, this);
    m_webScanThread = new WebScanThread(local, web, this);
    if (withLocalToWeb)
        m_localToWebThread = new LocalToWebThread(local, web, this);
}

// Only keeps StartWorkers from starting anything; workers that already run are not ended by it.
void FileManagerDB::Refuse()
{
    m_open = false;
}

bool FileManagerDB::IsOpen() const
{
    return m_open;
}

// A null argument is ignored, so m_prompts keeps pointing to an object and Prompts can dereference
// it without a test.
void FileManagerDB::SetPrompts(std::shared_ptr<CabinetPrompts> prompts)
{
    if (prompts)
        m_prompts = std::move(prompts);
}

// The limit is at least 1, so 0 or -5 becomes 1. It is kept even when no exchange worker runs yet,
// and StartWorkers hands it on later.
void FileManagerDB::SetTransferLimit(int limit)
{
    m_transferLimit = qMax(1, limit);
    if (m_exchangeThread)
        m_exchangeThread->SetTransferLimit(m_transferLimit);
}

DataBaseLocalMdb &FileManagerDB::Local() const
{
    return *m_local;
}

DataBaseWebService &FileManagerDB::UserWeb() const
{
    return *m_userWeb;
}

IRightCheck *FileManagerDB::RightCheck() const
{
    return m_rightCheck.get();
}

CabinetPrompts &FileManagerDB::Prompts() const
{
    return *m_prompts;
}

ZuMutex &FileManagerDB::OpMutex()
{
    return m_opMutex;
}

int FileManagerDB::WorkingCopyScanPasses() const
{
    return m_md5ScanThread ? m_md5ScanThread->Passes() : 0;
}

// Tells the workers to end, collects the mutexes their End calls return, and waits on these last.
// All workers are told before the first wait, so they wind down side by side instead of one after
// another.
void FileManagerDB::EndThreads()
{
    QList<QSharedPointer<ZuMutex>> runMutexes;
    // Takes the member pointer by reference and clears it at once, because the worker deletes
    // itself and must not be touched again. A second EndThreads therefore finds nothing to end.
    const auto end = [&runMutexes](auto *&thread) {
        if (thread) {
            runMutexes += thread->End();
            thread = nullptr;
        }
    };
    end(m_webScanThread);
    end(m_md5ScanThread);
    end(m_webToLocalThread);
    end(m_localToWebThread);
    end(m_localToDiskThread);
    end(m_diskToLocalThread);
    end(m_exchangeThread);
    // Told to end, the workers need not wait for the web service any longer.
    m_web->AbortCalls();
    WaitAllFilesIdle();
    // The shared pointers keep the mutexes alive here even when their workers have already deleted
    // themselves.
    for (const QSharedPointer<ZuMutex> &mutex : qAsConst(runMutexes))
        mutex->Wait();
}

void FileManagerDB::ScanWebNow()
{
    if (m_webScanThread)
        m_webScanThread->SetScanNow();
}

void FileManagerDB::Refresh()
{
}

// ---- the folder cache ----

void FileManagerDB::WalkFolders(const FolderVisitor &visit)
{
    // The walk starts with the root m_tree itself and ends early when visit returns false. Folders
    // already seen are skipped, so even a cycle in the tree cannot keep it going for ever. It
    // takes no lock: the caller must hold m_treeMutex for as long as it uses the folders found.
    QSet<const CatalogTreeItem *> visited;
    QList<CatalogTreeItem *> pending{&m_tree};
    while (!pending.isEmpty()) {
        CatalogTreeItem *folder = pending.takeFirst();
        if (visited.contains(folder))
            continue;
        visited.insert(folder);
        if (!visit(folder))
            return;
        // Depth first: the children come before the folder's later siblings.
        const QList<CatalogTreeItem *> &children = folder->GetChildren();
        // Prepending from last to first leaves the first child in front. With C pending and the
        // children A and B, B goes in first and then A, which gives A, B, C.
        for (int i = children.size() - 1; i >= 0; --i)
            pending.prepend(children.at(i));
    }
}

// Compares addresses and never reads through folder, so a handle whose folder has been deleted can
// still be tested. A null pointer gives false.
bool FileManagerDB::IsCachedFolder(const CatalogTreeItem *folder)
{
    bool found = false;
    WalkFolders([&](CatalogTreeItem *candidate) {
        found = candidate == folder;
        return !found;
    });
    return found;
}

// Searches only folders whose files are loaded, so null means not cached and does not tell whether
// the database has the file. The folder argument is written only on success.
DBFile *FileManagerDB::FindCachedFile(const QUuid &key, CatalogTreeItem **folder)
{
    DBFile *found = nullptr;
    WalkFolders([&](CatalogTreeItem *candidate) {
        if (!candidate->IsFilesLoaded())
            return true;
        for (DBFile *file : *candidate->GetFiles()) {
            if (file->keyGuid == key) {
                found = file;
                if (folder)
                    *folder = candidate;
                return false;
            }
        }
        return true;
    });
    return found;
}

// The root takes part in the search, so its own key finds m_tree.
CatalogTreeItem *FileManagerDB::FindCachedFolder(const QUuid &key)
{
    CatalogTreeItem *found = nullptr;
    WalkFolders([&](CatalogTreeItem *candidate) {
        if (candidate->keyGuid == key)
            found = candidate;
        return !found;
    });
    return found;
}

// Turns a handle from the UI into a copy that can be used after the lock is released. The handle
// is only compared until it is found in the tree, and it is copied under the same lock, so no
// notice can remove the file in between. On failure copy is left untouched.
bool FileManagerDB::CopyCachedFile(const DBFile *handle, DBFile *copy)
{
    ZuMutexLocker locker(m_treeMutex);
    bool found = false;
    WalkFolders([&](CatalogTreeItem *candidate) {
        // GetFiles is called only for loaded folders. The cast just matches the list's element
        // type; nothing is changed through the pointer.
        found = candidate->IsFilesLoaded() && candidate->GetFiles()->contains(const_cast<DBFile *>(handle));
        return !found;
    });
    if (!found) {
        ZU_CABINET_DEBUG() << QStringLiteral("unknown file handle") << handleOf(handle);
        return false;
    }
    *copy = *handle;
    return true;
}

// Rebuilds everything below item from the database. The visited set holds the keys met so far in
// the whole tree and must already contain item's own key; otherwise a folder deeper down that
// lists item as its child would add it a second time.
void FileManagerDB::LoadChildren(CatalogTreeItem *item, QSet<QUuid> &visited)
{
    item->DeleteChildren();
    const QUuid key = item->keyGuid;
    const QList<CatalogTreeItem *> children = m_local->GetTreeList(&key, nullptr);
    for (CatalogTreeItem *child : children) {
        // A folder listed below itself (a cycle of parent keys) is read once only.
        if (visited.contains(child->keyGuid)) {
            // The folders returned by GetTreeList belong to this method until AddChild takes them,
            // so one that is left out has to be freed.
            delete child;
            continue;
        }
        visited.insert(child->keyGuid);
        item->AddChild(child);
    }
    // Descends only after all children of this level are in visited, so a folder listed both here
    // and below a sibling stays at this level.
    for (CatalogTreeItem *child : item->GetChildren())
        LoadChildren(child, visited);
}

void FileManagerDB::FillTree(IUiTreeFiller &filler)
{
    ZuMutexLocker locker(m_treeMutex);
    // The database is read only while the root has no children; later calls show the cached tree
    // again. The root itself gets no item: its children become the top items, with a null UI
    // parent.
    if (m_tree.HasNoChildren()) {
        QSet<QUuid> visited{m_tree.keyGuid};
        LoadChildren(&m_tree, visited);
    }
    // This has to be a fresh set. The one used for loading holds the keys of all loaded folders by
    // now and would make FillTreeItems skip every one of them.
    QSet<QUuid> visited;
    for (CatalogTreeItem *folder : m_tree.GetChildren())
        FillTreeItems(filler, folder, nullptr, visited);
}

void FileManagerDB::FillTreeItems(IUiTreeFiller &filler, CatalogTreeItem *item, void *uiParent,
                                  QSet<QUuid> &visited)
{
    if (visited.contains(item->keyGuid))
        return;
    visited.insert(item->keyGuid);
    const int warnings = m_local->GetWarningCount(item->keyGuid);
    void *uiItem = filler.AddFolderItem(uiParent, item->title, handleOf(item), warnings);
    // When the filler makes no item for a folder, the sub-folders are left out too, as they would
    // have no UI parent and would appear at the top.
    if (!uiItem)
        return;
    for (CatalogTreeItem *child : item->GetChildren())
        FillTreeItems(filler, child, uiItem, visited);
}

void FileManagerDB::FillFolder(CatalogTreeItem *folder, IUiFileFiller &filler)
{
    ZuMutexLocker locker(m_treeMutex);
    if (!IsCachedFolder(folder))
        return;
    // A folder's files are read when it is first shown and then stay cached; from there on the
    // notices below keep them up to date. The lock is held to the end because the filler is given
    // addresses of cached objects.
    if (!folder->IsFilesLoaded()) {
        const QUuid key = folder->keyGuid;
        folder->SetFiles(m_local->GetDBFiles(&key, 0, 0, {}, nullptr));
    }
    for (CatalogTreeItem *child : folder->GetChildren())
        filler.AddFolderItem(child->title, handleOf(child));
    for (DBFile *file : *folder->GetFiles()) {
        filler.AddFileItem(file->GetDiskFileName(), file->fileName, file->extensionName, GetFileActions(*file),
                           handleOf(file), GetUiState(*file));
    }
}

FileUiState FileManagerDB::GetUiState(const DBFile &file)
{
    FileUiState state;
    // Without a transfer task the transfer fields keep their defaults. With one, total and done
    // come from the task's workload and not from the file's size.
    const std::unique_ptr<FileTask> transfer(PickTaskByStatus(&file.keyGuid, GetTransferKind(), {}));
    state.isWarning = HasWarning(file);
    if (transfer) {
        state.hasTransfer = true;
        state.total = transfer->allWorkload;
        state.done = transfer->curWorkload;
    }
    return state;
}

bool FileManagerDB::HasWarning(const DBFile &file)
{
    const std::unique_ptr<FileTask> warning(PickTaskByStatus(&file.keyGuid, Warning, {}));
    return warning != nullptr;
}

void FileManagerDB::AddFileRow(IUiFileFiller *filler, const DBFile &file, const FileUiState &state)
{
    if (!filler)
        return;
    ZuMutexLocker locker(m_treeMutex);
    // A record whose folder has not been loaded is not in the cache; its row is still added, with
    // handle 0. The other values come from the caller's record, not from the cached one.
    const DBFile *cached = FindCachedFile(file.keyGuid);
    filler->AddFileItem(file.GetDiskFileName(), file.fileName, file.extensionName, GetFileActions(file),
                        handleOf(cached), state);
}

// Empty when the record yields no disk file name. Test for that before copying, deleting or
// opening anything.
QString FileManagerDB::WorkingCopyPath(const DBFile &file) const
{
    const QString name = file.GetDiskFileName();
    return name.isEmpty() ? QString() : GetDiskPath(name);
}

// The working copy's size goes before the recorded one, which may lag behind it. The recorded size
// is read as an unsigned 32-bit number, so a fileSize of -1294967296 counts as 3000000000 bytes.
qint64 FileManagerDB::ShownFileSize(const DBFile &file) const
{
    const QFileInfo copy(WorkingCopyPath(file));
    return copy.isFile() ? copy.size() : qint64(quint32(file.fileSize));
}

// Reads the records from the database, so the sums do not depend on which folders have been
// loaded. Files of 10 and 20 bytes in one status and 5 in another give 35 for all, and 30 and 5 by
// status.
FileManagerDB::SizeSums FileManagerDB::ShownSizeSums() const
{
    SizeSums sums;
    const ZuSmartList<DBFile> files(m_local->GetDBFiles(nullptr, 0, 0, {}, nullptr));
    for (const DBFile *file : files.list) {
        const qint64 size = ShownFileSize(*file);
        sums.all += size;
        sums.byStatus[file->flowStatus] += size;
    }
    return sums;
}

// ---- notices ----

void FileManagerDB::NotifyFileAdded(const DBFile &file)
{
    ZuMutexLocker locker(m_treeMutex);
    CatalogTreeItem *folder = FindCachedFolder(file.catalogTreeGuid);
    // A folder that is not loaded needs nothing: FillFolder will read the new file together with
    // the others. The listener is not told either, as there is no handle to give it.
    if (!folder || !folder->IsFilesLoaded())
        return;
    // The cache gets a copy of its own, and the handle is that copy's address, not the address of
    // the caller's record.
    DBFile *copy = folder->AppendFile(new DBFile(file));
    if (m_listener)
        m_listener->OnFileAdded(handleOf(folder), handleOf(copy));
}

void FileManagerDB::NotifyFileChanged(const DBFile *oldFile, const DBFile &newFile)
{
    ZuMutexLocker locker(m_treeMutex);
    DBFile *cached = FindCachedFile(newFile.keyGuid);
    // newFile may be the cached object itself. It then already has its new content, and the
    // listener is not told.
    if (!cached || cached == &newFile)
        return;
    if (oldFile)
        cached->UpdateFields(*oldFile, newFile);
    else
        *cached = newFile;
    if (m_listener)
        m_listener->OnFileChanged(handleOf(cached));
}

void FileManagerDB::NotifyFilesDeleted(const QList<QUuid> &ids)
{
    ZuMutexLocker locker(m_treeMutex);
    WalkFolders([&](CatalogTreeItem *folder) {
        if (!folder->IsFilesLoaded())
            return true;
        // Loops over a copy of the list, because RemoveFile changes the folder's own list
        // meanwhile.
        const QList<DBFile *> files = *folder->GetFiles();
        for (DBFile *file : files) {
            if (!ids.contains(file->keyGuid))
                continue;
            // The listener is told before the removal, while both handles still name cached
            // objects.
            if (m_listener)
                m_listener->OnFileDeleted(handleOf(folder), handleOf(file));
            folder->RemoveFile(file);
        }
        return true;
    });
}

void FileManagerDB::NotifyTransfer(const DBFile &file, qint64 total, qint64 done)
{
    ZuMutexLocker locker(m_treeMutex);
    // For a file that is not cached the handle is 0, and the listener has to go by the key.
    if (m_listener)
        m_listener->OnFileTransfer(handleOf(FindCachedFile(file.keyGuid)), file.keyGuid, total, done);
}

void FileManagerDB::NotifyStatusChanged()
{
    if (m_listener)
        m_listener->OnStatusBarChanged();
}

void FileManagerDB::SendWarningNotice(const QUuid &fileId, const DBFile *file)
{
    ZuMutexLocker locker(m_treeMutex);
    QUuid folderId;
    if (file) {
        folderId = file->catalogTreeGuid;
    } else {
        // Without the caller's record the folder has to come from the stored row, and a file
        // without a row gives no notice. Passing the record saves this query and also works when
        // the row is already gone.
        const std::unique_ptr<DBFile> stored(m_local->GetDBFile(fileId, nullptr));
        if (!stored)
            return;
        folderId = stored->catalogTreeGuid;
    }
    if (!m_listener)
        return;
    // The folder's count and the file's row are told separately, since the folder can be cached
    // without its files.
    if (CatalogTreeItem *folder = FindCachedFolder(folderId))
        m_listener->OnTreeWarningCountChanged(handleOf(folder), m_local->GetWarningCount(folderId));
    if (DBFile *cached = FindCachedFile(fileId))
        m_listener->OnFileChanged(handleOf(cached));
}

// ---- tasks ----

bool FileManagerDB::PushTask(const FileTask &task, const DBFile *file)
{
    if (!m_local->PushFileTask(task))
        return false;
    // The notice must follow the database write, because SendWarningNotice reads the folder's
    // warning count from there.
    if (task.flowKind == Warning)
        SendWarningNotice(task.fileGuid, file);
    return true;
}

bool FileManagerDB::DeleteTask(const FileTask &task, const DBFile *file)
{
    if (!m_local->DeleteFileTask(task.keyGuid))
        return false;
    if (task.flowKind == Warning)
        SendWarningNotice(task.fileGuid, file);
    return true;
}

bool FileManagerDB::ModifyTaskKind(const FileTask &task, FlowKind kind, const DBFile *file)
{
    if (!m_local->ModifyTaskFlowKind(task.keyGuid, kind))
        return false;
    // The task passed in still has its old kind, so both directions are noticed: a warning that
    // turns into another kind and another kind that turns into a warning. Either one changes the
    // count.
    if (task.flowKind == Warning || kind == Warning)
        SendWarningNotice(task.fileGuid, file);
    return true;
}

// The caller owns the returned task and must expect null when nothing matches.
FileTask *FileManagerDB::PickTaskByStatus(const QUuid *fileId, FlowKind kind, const QList<QUuid> &skipped)
{
    return m_local->PickTaskByStatus(fileId, kind, skipped);
}

void FileManagerDB::MoveTaskLast(const QUuid &taskKey)
{
    m_local->MoveTaskLast(taskKey);
}

QList<FileTask *> FileManagerDB::PickTasksByStatus(const QUuid *fileId, const QList<FlowKind> &kinds,
                                                   const QList<QUuid> &skipped)
{
    return m_local->PickTasksByStatus(fileId, kinds, skipped);
}

QList<FileTask *> FileManagerDB::PickTasksByStatus(const QUuid *fileId, FlowKind kind, const QList<QUuid> &skipped)
{
    return m_local->PickTasksByStatus(fileId, kind, skipped);
}

int FileManagerDB::GetTaskCountByStatus(const QUuid *fileId, const QList<FlowKind> &kinds,
                                        const QList<QUuid> &skipped)
{
    return m_local->GetTaskCountByStatus(fileId, kinds, skipped);
}

bool FileManagerDB::DeleteTasksByStatus(const QUuid *fileId, FlowKind kind)
{
    return m_local->DeleteTasksByStatus(fileId, kind);
}

void FileManagerDB::ClearWarning(const DBFile &file)
{
    // Takes one Warning task per call, and a file without one is left alone. The warning ends by
    // advancing its flow, as a worker's step does, not by a plain DeleteTask.
    const std::unique_ptr<FileTask> warning(PickTaskByStatus(&file.keyGuid, Warning, {}));
    if (warning)
        AdvanceTask(*MakeFlowNode(Warning), *warning, file.keyGuid, *this, &file, IdentityFlowMapping(), 0, 0, true);
}

QMap<QUuid, QPair<long, long>> FileManagerDB::GetTransferProgress()
{
    const ZuSmartList<FileTask> tasks(PickTasksByStatus(nullptr, GetTransferKind(), {}));
    QMap<QUuid, QPair<long, long>> progress;
    // Each pair is the total followed by the amount done. The map has one entry per file: with
    // several transfer tasks for a file, the last one in the list counts.
    for (const FileTask *task : tasks.list)
        progress.insert(task->fileGuid, qMakePair(long(task->allWorkload), long(task->curWorkload)));
    return progress;
}

// ---- busy files ----

void FileManagerDB::MarkFileBusy(const QUuid &id, bool lock)
{
    // A release takes off one mark only, so a file held twice by a thread stays busy until the
    // second release.
    if (lock)
        m_busyFiles.Lock(id);
    else
        m_busyFiles.UnLock(id, 1);
}

int FileManagerDB::WaitFileIdle(const QUuid &id)
{
    return m_busyFiles.Wait(id);
}

void FileManagerDB::WaitAllFilesIdle()
{
    m_busyFiles.WaitAll();
}

const zuft::FileServerAddress &FileManagerDB::GetFileServer() const
{
    return m_fileServer;
}

// ---- user operations ----

bool FileManagerDB::AddFile(CatalogTreeItem *folder, const QString &diskPath, IUiFileFiller *filler)
{
    // Only the key is carried out of the locked block. Hashing and copying a large file run
    // without the tree lock, and as the folder may leave the cache meanwhile, it is looked up
    // again by this key.
    QUuid folderKey;
    {
        ZuMutexLocker locker(m_treeMutex);
        if (!IsCachedFolder(folder))
            return false;
        folderKey = folder->keyGuid;
    }
    const QFileInfo info(diskPath);
    if (!info.isFile())
        return false;
    // The name is split at its last dot: report.v2.pdf gives the file name report.v2 and the
    // extension pdf.
    DBFile record(QUuid::createUuid(), folderKey, info.completeBaseName(), info.suffix(),
                  QDateTime::currentDateTime(), 0, DBFile::StatusNotUploaded, QString(), 0, 0);
    record.SetDiskFileInfo(info, FileMD5(diskPath).GetMD5Str());
    const QString workingCopy = WorkingCopyPath(record);
    if (workingCopy.isEmpty() || !m_local->InsertDBFile(record))
        return false;
    // QFile::copy does not overwrite, so a file already present under the working copy's name also
    // ends here.
    if (!QFile::copy(diskPath, workingCopy)) {
        // Without its working copy the file could never be stored: take it back.
        ZU_CABINET_DEBUG() << QStringLiteral("无法复制文件：") << diskPath << workingCopy;
        m_local->DeleteDbFile(record.keyGuid);
        return false;
    }
    {
        ZuMutexLocker locker(m_treeMutex);
        CatalogTreeItem *cachedFolder = FindCachedFolder(folderKey);
        // The file enters the cache before the flow goes on, so that a notice raised by the step
        // can find it in the tree.
        if (cachedFolder && cachedFolder->IsFilesLoaded())
            cachedFolder->AppendFile(new DBFile(record));
        FinishStep(nullptr, record.keyGuid, LocalChanged, *this, &record, 0, 0, true);
    }
    AddFileRow(filler, record, FileUiState{HasWarning(record), false, 0, 0});
    NotifyStatusChanged();
    return true;
}

// file goes in as the current record and comes out as the new one, or as the old one on any
// failure. Pass copy as false when diskPath is the working copy itself, as UploadRecord does,
// since there is nothing to copy then.
bool FileManagerDB::RefreshFromDisk(const QString &diskPath, DBFile &file, bool copy)
{
    const QFileInfo info(diskPath);
    if (!info.isFile())
        return false;
    const DBFile old = file;
    file.registerDate = QDateTime::currentDateTime();
    file.SetDiskFileInfo(info, FileMD5(diskPath).GetMD5Str());
    if (!m_local->UpdateDBFile(old, file)) {
        file = old;
        return false;
    }
    if (copy) {
        const QString workingCopy = WorkingCopyPath(file);
        if (workingCopy.isEmpty() || !replaceFile(diskPath, workingCopy)) {
            // The record would name content the working copy does not hold.
            ZU_CABINET_DEBUG() << QStringLiteral("无法复制文件：") << diskPath << workingCopy;
            m_local->UpdateDBFile(file, old);
            file = old;
            return false;
        }
    }
    // Listener and flow hear of the change only now that record and working copy agree; a worker
    // may turn to the file as soon as the step is finished.
    NotifyFileChanged(&old, file);
    FinishStep(nullptr, file.keyGuid, LocalChanged, *this, &file, 0, 0, true);
    return true;
}

bool FileManagerDB::UpdateFile(DBFile *file, const QString &diskPath, IUiFileFiller *filler)
{
    // Held for the whole operation, so that no other operation under m_opMutex changes the same
    // record between reading and writing it. The tree lock is taken only briefly, inside the
    // calls.
    ZuMutexLocker op(m_opMutex);
    DBFile record;
    if (!CopyCachedFile(file, &record) || !RefreshFromDisk(diskPath, record, true))
        return false;
    ClearWarning(record);
    AddFileRow(filler, record, FileUiState{HasWarning(record), false, 0, 0});
    NotifyStatusChanged();
    return true;
}

bool FileManagerDB::DeleteFile(CatalogTreeItem *, DBFile *file)
{
    ZuMutexLocker op(m_opMutex);
    DBFile record;
    if (!CopyCachedFile(file, &record))
        return false;
    // A submitted file is deleted on the server by its WebDelete task. The task is stored before
    // the row goes: a deletion cut short after the row would otherwise leave the server's record,
    // and the next web scan would bring the file back.
    const bool submitted = record.flowStatus != DBFile::StatusNotUploaded;
    if (submitted) {
        ClearWarning(record);
        StartFlow(record.keyGuid, WebDelete, *this, &record, 0, 0, true);
        // Asks the task table itself whether the WebDelete task is there. Without it nothing has
        // been deleted yet, and the file simply stays.
        if (GetTaskCountByStatus(&record.keyGuid, {WebDelete}, {}) == 0)
            return false;
    }
    if (!m_local->DeleteDbFile(record.keyGuid)) {
        // The file stays in the cabinet, so the task stored above must go as well, or the server
        // would lose a file that still exists here.
        if (submitted)
            DeleteTasksByStatus(&record.keyGuid, WebDelete);
        return false;
    }
    const QString workingCopy = WorkingCopyPath(record);
    if (!workingCopy.isEmpty())
        QFile::remove(workingCopy);
    // This takes the file out of the cache, so the handle passed in must not be used after it;
    // only the copied record remains.
    NotifyFilesDeleted({record.keyGuid});
    NotifyStatusChanged();
    return true;
}

bool FileManagerDB::UploadFile(DBFile *file, IUiFileFiller *filler)
{
    // UploadRecord takes m_opMutex again, so the mutex has to admit the same thread twice. Holding
    // it here as well keeps the copied record current until the upload has begun.
    ZuMutexLocker op(m_opMutex);
    DBFile record;
    return CopyCachedFile(file, &record) && UploadRecord(record, filler);
}

bool FileManagerDB::UploadRecord(DBFile &file, IUiFileFiller *filler)
{
    ZuMutexLocker op(m_opMutex);
    const QString workingCopy = WorkingCopyPath(file);
    if (workingCopy.isEmpty())
        return false;
    // The order of the conditions matters: an unchanged file brings no question, and the refresh
    // runs only after a yes. A no does not cancel the upload, which goes on with the record as it
    // is; only a failed refresh ends it.
    if (FileMD5(workingCopy).GetMD5Str() != file.md5
        && m_prompts->AskYesNo(QStringLiteral("确认操作"), QStringLiteral("磁盘文件已经修改，是否上传修改后的文件？"))
        && !RefreshFromDisk(workingCopy, file, false))
        return false;
    // Taken after the refresh, which may have changed the record, so that old and new differ in
    // the status alone.
    const DBFile old = file;
    file.flowStatus = DBFile::StatusUploading;
    if (!m_local->UpdateDBFile(old, file)) {
        file = old;
        return false;
    }
    NotifyFileChanged(&old, file);
    // The uploading status is stored before the flow starts, so a worker that picks up the task at
    // once already finds it in the record.
    StartFlow(file.keyGuid, UploadRequest, *this, &file, 0, 0, true);
    ClearWarning(file);
    AddFileRow(filler, file, FileUiState{false, true, 0, 0});
    return true;
}

bool FileManagerDB::GobackFile(DBFile *file, const QString &reason, IUiFileFiller *filler)
{
    DBFile record;
    // m_opMutex is left to GobackRecord, which takes it only after the web service has answered.
    return CopyCachedFile(file, &record) && GobackRecord(record, reason, filler);
}

bool FileManagerDB::GobackRecord(DBFile &file, const QString &reason, IUiFileFiller *filler)
{
    // The web service first, holding none of the manager's locks: the widget's thread may wait
    // for them. Only a return the service took is written here.
    const DBFile old = file;
    DBFile returned = NextRevision(file);
    returned.flowStatus = DBFile::StatusReturned;
    // The same entry goes to the server and to the local database, so both have it under one key.
    // ReturnOnServer uses that key to withdraw it again.
    const FlowTable history(file.keyGuid, QDateTime::currentDateTime(), reason, 0);
    if (!ReturnOnServer(old, returned, history))
        return false;
    returned = AsHeldByServer(*m_userWeb, returned);
    ZuMutexLocker op(m_opMutex);
    // The caller's record changes only from here on; when the service refuses, it is still the old
    // one.
    file = returned;
    m_local->UpdateDBFile(old, file);
    m_local->InsertFlowTable(history);
    NotifyFileChanged(&old, file);
    ClearWarning(file);
    AddFileRow(filler, file, FileUiState{false, false, 0, 0});
    return true;
}

bool FileManagerDB::ReturnOnServer(const DBFile &old, const DBFile &returned, const FlowTable &history)
{
    // The reason before the status: a return the service has is never without its reason.
    bool historyStored = false;
    // historyStored is declared outside the try block because the clean-up below needs it after an
    // exception too. If UpdateDBFile throws, the reason is stored and gets withdrawn; if
    // InsertFlowTable throws, the flag is still false and nothing is withdrawn.
    try {
        historyStored = m_userWeb->InsertFlowTable(history);
        if (!historyStored) {
            ZU_CABINET_DEBUG() << QStringLiteral("退回理由未能保存：") << returned.GetDiskFileName();
            return false;
        }
        if (m_userWeb->UpdateDBFile(old, returned))
            return true;
        ZU_CABINET_DEBUG() << QStringLiteral("退回失败：") << returned.GetDiskFileName();
    } catch (const ZuDBException &) {
        ZU_CABINET_DEBUG() << QStringLiteral("退回失败：") << returned.GetDiskFileName();
    }
    if (historyStored) {
        // The file was not returned: its reason goes again, or a later return would show two.
        try {
            m_userWeb->DeleteFlowTable(history.keyGuid);
        } catch (const ZuDBException &) {
            ZU_CABINET_DEBUG() << QStringLiteral("退回理由未能撤回：") << returned.GetDiskFileName();
        }
    }
    return false;
}

bool FileManagerDB::OpenFile(DBFile *file)
{
    ZuMutexLocker op(m_opMutex);
    DBFile record;
    if (!CopyCachedFile(file, &record))
        return false;
    WaitFileIdle(record.keyGuid);
    // Each worker is given the file and waited for before the next one is asked, so that a task
    // left by one step can be carried out by the next within the same call. The path ends with the
    // worker that writes the working copy, which is then opened.
    const QList<IDBTaskThread *> workers{m_webScanThread, m_webToLocalThread, m_exchangeThread, m_md5ScanThread,
                                         m_localToDiskThread};
    for (IDBTaskThread *worker : workers) {
        // The pointers are null once EndThreads has run; the working copy is then opened as it is.
        if (worker) {
            worker->PushPriorityFile(record.keyGuid);
            worker->WaitPriorityFile(record.keyGuid);
        }
    }
    const QString workingCopy = WorkingCopyPath(record);
    if (!workingCopy.isEmpty())
        m_prompts->OpenWithDesktop(workingCopy);
    ClearWarning(record);
    return true;
}

QString FileManagerDB::RunOnAll(const std::function<bool(const DBFile &)> &allowed,
                                const std::function<bool(DBFile &)> &act, const QString &doneText,
                                const QString &noneText)
{
    // The records come from the database, so files in folders that were never loaded take part
    // too. No lock is held over the whole run: act takes what it needs for each file.
    const ZuSmartList<DBFile> records(m_local->GetDBFiles(nullptr, 0, 0, {}, nullptr));
    int count = 0;
    int done = 0;
    for (DBFile *record : records.list) {
        if (!allowed(*record))
            continue;
        ++count;
        if (act(*record))
            ++done;
    }
    if (count == 0)
        return noneText;
    NotifyStatusChanged();
    // The text gets the files tried, done and failed. Of 5 records with 4 allowed and 3 successful
    // it shows 4, 3 and 1; the record that was not allowed is not counted.
    return doneText.arg(count).arg(done).arg(count - done);
}

void FileManagerDB::UploadAll()
{
    // No filler is passed, so a bulk upload adds no rows; cached files reach the listener through
    // NotifyFileChanged.
    const QString text = RunOnAll([this](const DBFile &file) { return CanUploadFile(file); },
                                  [this](DBFile &file) { return UploadRecord(file, nullptr); },
                                  QStringLiteral("上传%1个文件，成功%2个，失败%3个"), QStringLiteral("没有需要上传的文件"));
    m_prompts->Inform(QStringLiteral("上传结果"), text);
}

void FileManagerDB::GobackAll(const QString &reason)
{
    m_prompts->Inform(QStringLiteral("上传结果"), GobackAllText(reason));
}

// Does the whole run but shows nothing itself; GobackAll is the same run with the text put into a
// prompt.
QString FileManagerDB::GobackAllText(const QString &reason)
{
    return RunOnAll([this](const DBFile &file) { return CanGobackFile(file); },
                    [this, &reason](DBFile &file) { return GobackRecord(file, reason, nullptr); },
                    QStringLiteral("退回%1个文件，成功%2个，失败%3个"), QStringLiteral("没有需要退回的文件"));
}

QString FileManagerDB::GetFileTips(DBFile *file)
{
    ZuMutexLocker op(m_opMutex);
    DBFile record;
    if (!CopyCachedFile(file, &record))
        return QString();
    const ZuSmartList<FlowTable> history(m_local->GetFlowTables(record.keyGuid, nullptr));
    QString historyText;
    for (const FlowTable *entry : history.list) {
        historyText += QStringLiteral("\n") + entry->registerDate.toString(TipDateFormat)
                       + QStringLiteral(" 退回，原因：") + entry->reason;
    }
    // Every entry starts with one line break already; this second one sets the history off with a
    // blank line. Without history nothing is added.
    if (!historyText.isEmpty())
        historyText.prepend(QStringLiteral("\n"));
    // All three values go into a single arg call, so a percent sign with a digit inside one value
    // is not taken for a place marker.
    return QStringLiteral("文件更新日期：%1\n\n大小：%2       状态：%3")
               .arg(record.registerDate.toString(TipDateFormat), zubasefunction::FormatByteSize(ShownFileSize(record)),
                    record.GetFlowStatusText())
           + historyText;
}

// ---- folders ----

bool FileManagerDB::AddFolder(CatalogTreeItem *parent, const QString &title)
{
    QUuid parentKey;
    {
        ZuMutexLocker locker(m_treeMutex);
        if (!IsCachedFolder(parent))
            return false;
        parentKey = parent->keyGuid;
    }
    auto item = std::make_unique<CatalogTreeItem>(QUuid::createUuid(), parentKey, title, 0);
    if (!m_local->InsertDBTree(*item))
        return false;
    {
        ZuMutexLocker locker(m_treeMutex);
        CatalogTreeItem *cachedParent = FindCachedFolder(parentKey);
        // The cached parent takes the folder over through release. If the parent has left the
        // cache, item keeps it until the method returns, so added can be read in either case.
        CatalogTreeItem *added = cachedParent ? cachedParent->AddChild(item.release()) : item.get();
        FinishStep(nullptr, added->keyGuid, UploadRequest, *this, nullptr, 0, 0, true);
    }
    NotifyStatusChanged();
    return true;
}

bool FileManagerDB::DeleteFolder(CatalogTreeItem *folder)
{
    ZuMutexLocker op(m_opMutex);
    QUuid key;
    {
        ZuMutexLocker locker(m_treeMutex);
        // The root has no parent and is refused here, as is a folder that is not cached.
        if (!IsCachedFolder(folder) || !folder->GetParent())
            return false;
        key = folder->keyGuid;
    }
    // Deleting the row alone would leave its sub-folders and files out of reach.
    const ZuSmartList<CatalogTreeItem> children(m_local->GetTreeList(&key, nullptr));
    // The database is asked and not the cache, since the folder's files may never have been
    // loaded.
    const ZuSmartList<DBFile> files(m_local->GetDBFiles(&key, 1, 1, {}, nullptr));
    if (!children.list.isEmpty() || !files.list.isEmpty()) {
        ZU_CABINET_DEBUG() << QStringLiteral("目录不为空，不能删除：") << key.toString();
        return false;
    }
    if (!m_local->DeleteDBTree(key))
        return false;
    {
        ZuMutexLocker locker(m_treeMutex);
        // Looked up again by key, because the lock was released during the database work and the
        // old pointer may no longer be in the tree.
        if (CatalogTreeItem *cached = FindCachedFolder(key)) {
            if (CatalogTreeItem *parent = cached->GetParent())
                parent->RemoveChild(cached);
        }
    }
    NotifyStatusChanged();
    return true;
}

bool FileManagerDB::UpdateFolder(CatalogTreeItem *oldFolder, CatalogTreeItem *newFolder)
{
    if (!newFolder)
        return false;
    // Held to the end, so nobody sees the tree half changed. When the old folder is refused,
    // newFolder stays with the caller; after that the tree takes it over, or it is deleted here if
    // the database write fails.
    ZuMutexLocker locker(m_treeMutex);
    if (!IsCachedFolder(oldFolder) || !oldFolder->GetParent())
        return false;
    CatalogTreeItem *parent = oldFolder->GetParent();
    // TakeChild only detaches the old folder: it is still needed for the database update and for
    // being put back if that fails.
    parent->TakeChild(oldFolder);
    parent->AddChild(newFolder);
    if (!m_local->UpdateDBTree(*oldFolder, *newFolder)) {
        // The stored folder is still the old one, so the cache has to show that one again.
        parent->TakeChild(newFolder);
        parent->AddChild(oldFolder);
        delete newFolder;
        return false;
    }
    FinishStep(nullptr, newFolder->keyGuid, LocalChanged, *this, nullptr, 0, 0, true);
    NotifyStatusChanged();
    return true;
}

} // namespace file_browser
