#pragma once

#include "dbfilecabinet_global.h"
#include "FileServerAddress.h"
#include "FlowKind.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUuid>

class IUiFileFiller;
class IUiTreeFiller;

namespace file_browser {

class CatalogTreeItem;
class DBFile;
class FileTask;

// The one object through which the cabinet widget and every worker thread reach the cabinet's
// data, and through which the flow operations store and advance tasks. The widget calls it from
// its own thread (the user's operations, filling, texts, rights, EndThreads); the workers call the
// busy list, the notices, the task operations, ClearWarning, NotifyTransfer, NotifyStatusChanged,
// GetFilesFolder, GetDiskPath and GetFileServer from theirs.
//
// Folders and files reach the widget as handles (the cached objects' addresses) and come back as
// CatalogTreeItem* and DBFile*. Records returned by the task operations belong to the caller.
class DBFILECABINET_EXPORT IFileManager
{
public:
    IFileManager();
    IFileManager(const IFileManager &) = delete;
    IFileManager &operator=(const IFileManager &) = delete;
    virtual ~IFileManager();

    // Raises the web scan's scan-now flag; nothing when the scan has ended.
    virtual void ScanWebNow() = 0;
    virtual bool CanUploadAll() = 0;
    virtual bool CanGobackAll() = 0;
    virtual void UploadAll() = 0;
    virtual void GobackAll(const QString &reason) = 0;
    // The working folder, made when missing.
    virtual QString GetFilesFolder() const = 0;
    virtual void Refresh() = 0;
    virtual void FillTree(IUiTreeFiller &filler) = 0;
    virtual void FillFolder(CatalogTreeItem *folder, IUiFileFiller &filler) = 0;
    virtual bool AddFile(CatalogTreeItem *folder, const QString &diskPath, IUiFileFiller *filler) = 0;
    virtual bool UpdateFile(DBFile *file, const QString &diskPath, IUiFileFiller *filler) = 0;
    virtual bool DeleteFile(CatalogTreeItem *folder, DBFile *file) = 0;
    virtual bool UploadFile(DBFile *file, IUiFileFiller *filler) = 0;
    virtual bool GobackFile(DBFile *file, const QString &reason, IUiFileFiller *filler) = 0;
    virtual bool OpenFile(DBFile *file) = 0;
    // lock: marks the file busy for the calling thread (waiting while another thread holds it);
    // unlock: releases the mark.
    virtual void MarkFileBusy(const QUuid &id, bool lock) = 0;
    // Waits while another thread holds the file busy.
    virtual int WaitFileIdle(const QUuid &id) = 0;
    virtual void WaitAllFilesIdle() = 0;
    virtual void NotifyFileAdded(const DBFile &file) = 0;
    virtual void NotifyFileChanged(const DBFile *oldFile, const DBFile &newFile) = 0;
    virtual void NotifyFilesDeleted(const QList<QUuid> &ids) = 0;
    virtual QString GetFileTips(DBFile *file) = 0;
    virtual QString GetStatusText() = 0;
    virtual bool AddFolder(CatalogTreeItem *parent, const QString &title) = 0;
    virtual bool DeleteFolder(CatalogTreeItem *folder) = 0;
    virtual bool UpdateFolder(CatalogTreeItem *oldFolder, CatalogTreeItem *newFolder) = 0;
    // Stores the task. The file (may be null) only helps to find the folder of a Warning task.
    virtual bool PushTask(const FileTask &task, const DBFile *file) = 0;
    // Deletes the stored task with the task's key.
    virtual bool DeleteTask(const FileTask &task, const DBFile *file) = 0;
    // Changes the stored task's kind.
    virtual bool ModifyTaskKind(const FileTask &task, FlowKind kind, const DBFile *file) = 0;
    // The oldest pending task of the kind, of the file when fileId is given, not skipped.
    virtual FileTask *PickTaskByStatus(const QUuid *fileId, FlowKind kind, const QList<QUuid> &skipped) = 0;
    virtual void MoveTaskLast(const QUuid &taskKey) = 0;
    // Deletes the file's Warning task, if any.
    virtual void ClearWarning(const DBFile &file) = 0;
    virtual QList<FileTask *> PickTasksByStatus(const QUuid *fileId, const QList<FlowKind> &kinds,
                                                const QList<QUuid> &skipped) = 0;
    virtual QList<FileTask *> PickTasksByStatus(const QUuid *fileId, FlowKind kind, const QList<QUuid> &skipped) = 0;
    virtual int GetTaskCountByStatus(const QUuid *fileId, const QList<FlowKind> &kinds,
                                     const QList<QUuid> &skipped) = 0;
    // Deletes every task of the kind, of the file when fileId is given.
    virtual bool DeleteTasksByStatus(const QUuid *fileId, FlowKind kind) = 0;
    virtual void NotifyTransfer(const DBFile &file, qint64 total, qint64 done) = 0;
    virtual void NotifyStatusChanged() = 0;
    virtual bool CanAddFile() = 0;
    virtual bool CanModifyFile(const DBFile &file) = 0;
    virtual bool CanUploadFile(const DBFile &file) = 0;
    virtual bool CanGobackFile(const DBFile &file) = 0;
    virtual const zuft::FileServerAddress &GetFileServer() const = 0;
    // File key -> (AllWorkload, CurWorkload) of the tasks of the transfer kind.
    virtual QMap<QUuid, QPair<long, long>> GetTransferProgress() = 0;
    virtual void EndThreads() = 0;

    // The working folder, a "/" and the name: where the working copy of a record lives when name
    // is its GetDiskFileName.
    QString GetDiskPath(const QString &name) const;
};

} // namespace file_browser
