/*
 * Gives flow tests a complete IFileManager without a disk, a server or threads. Task operations
 * change the public tasks list and leave a trace in calls, while the remaining overrides answer at
 * once with a fixed neutral value: false, zero, null or empty. The pick and count functions belong
 * to that second group and do not look at tasks, so a pushed task is seen through tasks or
 * KindsOf. LocalFileManager derives from this class and replaces the parts that workers need.
 */
#pragma once

#include "FileTask.h"
#include "IFileManager.h"

#include <QList>
#include <QString>
#include <QStringList>

// A file manager for tests: it keeps its tasks in memory, applies the four task operations the
// flow functions use to them, and notes each of those calls as a line of text ("push 3",
// "delete <key>", "modify <key> 10", "deleteByKind <file> 4"). Everything else does nothing.
class FakeFileManager : public file_browser::IFileManager
{
public:
    explicit FakeFileManager(const QString &folder = QString());
    ~FakeFileManager() override;

    // Open to tests, which may fill it beforehand and inspect it afterwards. PushTask appends, so
    // the order is that of the pushes, and duplicate keys are not rejected.
    QList<file_browser::FileTask> tasks;
    // Kinds are written as their integer values and keys as QUuid::toString gives them, braces
    // included, so expected lines must use the same form.
    QStringList calls;

    // The kinds of the stored tasks of a file, in order.
    QList<file_browser::FlowKind> KindsOf(const QUuid &fileId) const;

    void ScanWebNow() override {}
    // Permission questions are answered with false, here and in the Can functions further down, so
    // code that asks first takes its refusing branch.
    bool CanUploadAll() override { return false; }
    bool CanGobackAll() override { return false; }
    void UploadAll() override {}
    void GobackAll(const QString &) override {}
    // Returns the constructor's folder as given: it is neither created nor checked here, and it is
    // empty by default.
    QString GetFilesFolder() const override { return m_folder; }
    void Refresh() override {}
    void FillTree(IUiTreeFiller &) override {}
    void FillFolder(file_browser::CatalogTreeItem *, IUiFileFiller &) override {}
    bool AddFile(file_browser::CatalogTreeItem *, const QString &, IUiFileFiller *) override { return false; }
    bool UpdateFile(file_browser::DBFile *, const QString &, IUiFileFiller *) override { return false; }
    bool DeleteFile(file_browser::CatalogTreeItem *, file_browser::DBFile *) override { return false; }
    bool UploadFile(file_browser::DBFile *, IUiFileFiller *) override { return false; }
    bool GobackFile(file_browser::DBFile *, const QString &, IUiFileFiller *) override { return false; }
    bool OpenFile(file_browser::DBFile *) override { return false; }
    void MarkFileBusy(const QUuid &, bool) override {}
    // Returns immediately, since MarkFileBusy above records nothing that could be waited for.
    int WaitFileIdle(const QUuid &) override { return 0; }
    void WaitAllFilesIdle() override {}
    void NotifyFileAdded(const file_browser::DBFile &) override {}
    void NotifyFileChanged(const file_browser::DBFile *, const file_browser::DBFile &) override {}
    void NotifyFilesDeleted(const QList<QUuid> &) override {}
    QString GetFileTips(file_browser::DBFile *) override { return QString(); }
    QString GetStatusText() override { return QString(); }
    bool AddFolder(file_browser::CatalogTreeItem *, const QString &) override { return false; }
    bool DeleteFolder(file_browser::CatalogTreeItem *) override { return false; }
    bool UpdateFolder(file_browser::CatalogTreeItem *, file_browser::CatalogTreeItem *) override { return false; }
    // The file argument of the task operations is ignored by this class; the task or its key is
    // enough.
    bool PushTask(const file_browser::FileTask &task, const file_browser::DBFile *file) override;
    bool DeleteTask(const file_browser::FileTask &task, const file_browser::DBFile *file) override;
    bool ModifyTaskKind(const file_browser::FileTask &task, file_browser::FlowKind kind,
                        const file_browser::DBFile *file) override;
    // Null stands for no matching task, whatever tasks holds.
    file_browser::FileTask *PickTaskByStatus(const QUuid *, file_browser::FlowKind, const QList<QUuid> &) override
    {
        return nullptr;
    }
    void MoveTaskLast(const QUuid &) override {}
    void ClearWarning(const file_browser::DBFile &) override {}
    QList<file_browser::FileTask *> PickTasksByStatus(const QUuid *, const QList<file_browser::FlowKind> &,
                                                      const QList<QUuid> &) override
    {
        return {};
    }
    QList<file_browser::FileTask *> PickTasksByStatus(const QUuid *, file_browser::FlowKind,
                                                      const QList<QUuid> &) override
    {
        return {};
    }
    // Stays 0 even after PushTask; use tasks.size() or KindsOf to count what was stored.
    int GetTaskCountByStatus(const QUuid *, const QList<file_browser::FlowKind> &, const QList<QUuid> &) override
    {
        return 0;
    }
    // A null fileId means the tasks of every file, and the call is then noted with "all" in place
    // of the key, as in "deleteByKind all 4".
    bool DeleteTasksByStatus(const QUuid *fileId, file_browser::FlowKind kind) override;
    void NotifyTransfer(const file_browser::DBFile &, qint64, qint64) override {}
    void NotifyStatusChanged() override {}
    bool CanAddFile() override { return false; }
    bool CanModifyFile(const file_browser::DBFile &) override { return false; }
    bool CanUploadFile(const file_browser::DBFile &) override { return false; }
    bool CanGobackFile(const file_browser::DBFile &) override { return false; }
    // The reference points into this object, so it must not outlive the manager. Nothing in this
    // class sets the address, which keeps its default value.
    const zuft::FileServerAddress &GetFileServer() const override { return m_fileServer; }
    QMap<QUuid, QPair<long, long>> GetTransferProgress() override { return {}; }
    void EndThreads() override {}

private:
    QString m_folder;
    zuft::FileServerAddress m_fileServer;
};
