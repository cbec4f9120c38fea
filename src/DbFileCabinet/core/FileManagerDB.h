#pragma once

#include "CatalogTree.h"
#include "FileServerAddress.h"
#include "FileUiState.h"
#include "GuidLockList.h"
#include "IFileManager.h"
#include "InitParam.h"
#include "WebServiceAddress.h"
#include "ZuMutex.h"

#include <QMap>
#include <QSet>

#include <functional>
#include <memory>

class IFileTransferListener;
class IRightCheck;

namespace file_browser {

class CabinetPrompts;
class DataBaseLocalMdb;
class DataBaseWebService;
class DiskToLocalDBThread;
class FileExchangeThread;
class FileScanLocalDBMD5Thread;
class FlowTable;
class LocalDBToDiskThread;
class LocalToWebThread;
class RemoteCallThread;
class WebScanThread;
class WebToLocalThread;

// The file manager of a cabinet: it owns the local database (the cabinet's database file), the
// remote database (the web service), a cache of the folder tree with the files of the folders
// opened so far, the busy list of files, the change listener, the rights hook and the long-lived
// workers. FileManagerDBReader and FileManagerDBWriter are its two sides; they start the workers
// at the end of their constructors (never earlier: the workers call the sides' operations at once)
// and end them first in their destructors.
//
// Handles: folders and files reach the widget as the addresses of the cached objects. Every
// operation given a handle first looks it up in the cache and answers false (or does nothing) for
// one it does not know, so a handle whose object a notice has destroyed is refused, never used.
// Operations work on a copy of the record and write changes back into the cache through
// NotifyFileChanged.
//
// Locks: treeMutex guards the cache and the listener calls made from it; opMutex serialises the
// user's file operations. The widget's thread and the manager's call thread take opMutex, always
// before treeMutex; workers take treeMutex and never wait for opMutex. Neither is held while an
// operation waits for a worker or for the web service.
//
// Remote calls: the workers use one remote database object, the user's operations (returns, the
// reading side's status text) another. The widget runs those operations on the manager's call
// thread (RunLater), never on its own. EndThreads ends the workers' waiting calls at once; the
// user's calls and the call thread end with the manager.
class DBFILECABINET_EXPORT FileManagerDB : public IFileManager
{
public:
    ~FileManagerDB() override;

    // false when the manager refused its start parameters; it then has no database and no workers.
    bool IsOpen() const;
    // Replaces the message boxes and the desktop opener (null keeps the current ones). The widget
    // shares its own prompts with the manager this way.
    void SetPrompts(std::shared_ptr<CabinetPrompts> prompts);
    // The most transfers per direction at a time (default 4).
    void SetTransferLimit(int limit);
    // The time-out of each web service call made from now on, in ms (60 s to start with).
    void SetWebTimeout(int msecs);
    // Runs job on the manager's call thread, after the jobs posted before it; false (job
    // dropped) once the manager is ending. Jobs not begun when it ends are dropped.
    bool RunLater(std::function<void()> job);
    // Returns every file that may be returned, with reason, and gives the text of GobackAll's
    // report (which GobackAll shows); remote calls are made on the calling thread.
    QString GobackAllText(const QString &reason);
    // The size of a file as shown: its working copy's size, or without one the recorded size read
    // as the low 32 bits it holds (the record cannot hold more).
    qint64 ShownFileSize(const DBFile &file) const;

    void ScanWebNow() override;
    // The passes the working-copy MD5 scan has made so far (0 once the workers have ended).
    int WorkingCopyScanPasses() const;
    void UploadAll() override;
    void GobackAll(const QString &reason) override;
    void Refresh() override;
    void FillTree(IUiTreeFiller &filler) override;
    void FillFolder(CatalogTreeItem *folder, IUiFileFiller &filler) override;
    bool AddFile(CatalogTreeItem *folder, const QString &diskPath, IUiFileFiller *filler) override;
    bool UpdateFile(DBFile *file, const QString &diskPath, IUiFileFiller *filler) override;
    bool DeleteFile(CatalogTreeItem *folder, DBFile *file) override;
    bool UploadFile(DBFile *file, IUiFileFiller *filler) override;
    bool GobackFile(DBFile *file, const QString &reason, IUiFileFiller *filler) override;
    bool OpenFile(DBFile *file) override;
    void MarkFileBusy(const QUuid &id, bool lock) override;
    int WaitFileIdle(const QUuid &id) override;
    void WaitAllFilesIdle() override;
    void NotifyFileAdded(const DBFile &file) override;
    void NotifyFileChanged(const DBFile *oldFile, const DBFile &newFile) override;
    void NotifyFilesDeleted(const QList<QUuid> &ids) override;
    QString GetFileTips(DBFile *file) override;
    bool AddFolder(CatalogTreeItem *parent, const QString &title) override;
    bool DeleteFolder(CatalogTreeItem *folder) override;
    bool UpdateFolder(CatalogTreeItem *oldFolder, CatalogTreeItem *newFolder) override;
    bool PushTask(const FileTask &task, const DBFile *file) override;
    bool DeleteTask(const FileTask &task, const DBFile *file) override;
    bool ModifyTaskKind(const FileTask &task, FlowKind kind, const DBFile *file) override;
    FileTask *PickTaskByStatus(const QUuid *fileId, FlowKind kind, const QList<QUuid> &skipped) override;
    void MoveTaskLast(const QUuid &taskKey) override;
    void ClearWarning(const DBFile &file) override;
    QList<FileTask *> PickTasksByStatus(const QUuid *fileId, const QList<FlowKind> &kinds,
                                        const QList<QUuid> &skipped) override;
    QList<FileTask *> PickTasksByStatus(const QUuid *fileId, FlowKind kind, const QList<QUuid> &skipped) override;
    int GetTaskCountByStatus(const QUuid *fileId, const QList<FlowKind> &kinds, const QList<QUuid> &skipped) override;
    bool DeleteTasksByStatus(const QUuid *fileId, FlowKind kind) override;
    void NotifyTransfer(const DBFile &file, qint64 total, qint64 done) override;
    void NotifyStatusChanged() override;
    const zuft::FileServerAddress &GetFileServer() const override;
    QMap<QUuid, QPair<long, long>> GetTransferProgress() override;
    void EndThreads() override;

    // The action codes a file's row offers (0 submit, 1 return, 2 delete).
    virtual QList<int> GetFileActions(const DBFile &file) = 0;
    // The task kind whose progress the rows show: Download or Upload.
    virtual FlowKind GetTransferKind() = 0;

protected:
    explicit FileManagerDB(const InitParam &param);

    // Builds and starts the workers (the local-to-web worker for the writing side). Called by the
    // sides as the last step of their constructors.
    void StartWorkers(bool withLocalToWeb);
    // Marks the manager as not open (see IsOpen); no workers are started afterwards.
    void Refuse();

    // Ends the call thread, then the workers: the sides' destructors call it first, since both
    // call the sides' operations.
    void EndAll();
    // The shown sizes of the local database's files, in all and by FlowStatus.
    struct SizeSums
    {
        qint64 all = 0;
        QMap<int, qint64> byStatus;
    };
    SizeSums ShownSizeSums() const;

    DataBaseLocalMdb &Local() const;
    // The remote database of the user's operations.
    DataBaseWebService &UserWeb() const;
    IRightCheck *RightCheck() const;
    CabinetPrompts &Prompts() const;
    ZuMutex &OpMutex();

private:
    using FolderVisitor = std::function<bool(CatalogTreeItem *folder)>;

    // Walks the cached folders depth first, the root first and each folder before its children,
    // until visit answers false; every folder once. Called with treeMutex held.
    void WalkFolders(const FolderVisitor &visit);
    bool IsCachedFolder(const CatalogTreeItem *folder);
    // The cached record with the key, and its folder; null when not cached. With treeMutex held.
    DBFile *FindCachedFile(const QUuid &key, CatalogTreeItem **folder = nullptr);
    CatalogTreeItem *FindCachedFolder(const QUuid &key);
    // Copies the cached record the handle names; false for a handle the cache does not know.
    bool CopyCachedFile(const DBFile *handle, DBFile *copy);
    void LoadChildren(CatalogTreeItem *item, QSet<QUuid> &visited);
    void FillTreeItems(IUiTreeFiller &filler, CatalogTreeItem *item, void *uiParent, QSet<QUuid> &visited);
    FileUiState GetUiState(const DBFile &file);
    bool HasWarning(const DBFile &file);
    void SendWarningNotice(const QUuid &fileId, const DBFile *file);
    void AddFileRow(IUiFileFiller *filler, const DBFile &file, const FileUiState &state);
    QString WorkingCopyPath(const DBFile &file) const;
    bool RefreshFromDisk(const QString &diskPath, DBFile &file, bool copy);
    bool UploadRecord(DBFile &file, IUiFileFiller *filler);
    bool GobackRecord(DBFile &file, const QString &reason, IUiFileFiller *filler);
    // Writes a return to the web service: the history entry, then the returned record (an entry
    // whose record could not follow is taken back). False when either was refused or failed.
    bool ReturnOnServer(const DBFile &old, const DBFile &returned, const FlowTable &history);
    // Every record of the local database that allows the action, each handed to act; the text
    // of the counts of tried and done ones.
    QString RunOnAll(const std::function<bool(const DBFile &)> &allowed, const std::function<bool(DBFile &)> &act,
                     const QString &doneText, const QString &noneText);

    const zuft::WebServiceAddress m_webService;
    std::unique_ptr<DataBaseLocalMdb> m_local;
    std::unique_ptr<DataBaseWebService> m_web;
    std::unique_ptr<DataBaseWebService> m_userWeb;
    CatalogTree m_tree;
    GuidLockList m_busyFiles;
    std::unique_ptr<IFileTransferListener> m_listener;
    std::unique_ptr<IRightCheck> m_rightCheck;
    const QString m_userId;
    const QString m_moduleId;
    const zuft::FileServerAddress m_fileServer;
    std::shared_ptr<CabinetPrompts> m_prompts;
    bool m_open = true;
    int m_transferLimit;

    FileScanLocalDBMD5Thread *m_md5ScanThread = nullptr;
    LocalDBToDiskThread *m_localToDiskThread = nullptr;
    DiskToLocalDBThread *m_diskToLocalThread = nullptr;
    WebScanThread *m_webScanThread = nullptr;
    WebToLocalThread *m_webToLocalThread = nullptr;
    LocalToWebThread *m_localToWebThread = nullptr;
    FileExchangeThread *m_exchangeThread = nullptr;
    std::unique_ptr<RemoteCallThread> m_callThread;

    ZuMutex m_treeMutex;
    ZuMutex m_opMutex;
};

} // namespace file_browser
