#pragma once

#include "DataBaseLocalMdb.h"
#include "FakeFileManager.h"
#include "GuidLockList.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <memory>

// A file manager for the workers' tests: a real cabinet database file (made in folder) serves the
// task operations, a real busy list the file locks, and every notice is noted as a line of text
// ("added <key>", "changed <key>", "deleted <key>", "transfer <key> <total> <done>", "status",
// "last <task key>"), under a lock, since workers call from their threads.
class LocalFileManager : public FakeFileManager
{
public:
    // The database file is folder + "/cabinet.mdb"; the working folder is folder + "/files".
    explicit LocalFileManager(const QString &folder);
    ~LocalFileManager() override;

    file_browser::DataBaseLocalMdb &Local();
    void SetFileServer(const zuft::FileServerAddress &address);

    QStringList Notices() const;
    int NoticeCount(const QString &prefix) const;
    void ClearNotices();

    const zuft::FileServerAddress &GetFileServer() const override;
    void MarkFileBusy(const QUuid &id, bool lock) override;
    int WaitFileIdle(const QUuid &id) override;
    void WaitAllFilesIdle() override;
    void NotifyFileAdded(const file_browser::DBFile &file) override;
    void NotifyFileChanged(const file_browser::DBFile *oldFile, const file_browser::DBFile &newFile) override;
    void NotifyFilesDeleted(const QList<QUuid> &ids) override;
    bool PushTask(const file_browser::FileTask &task, const file_browser::DBFile *file) override;
    bool DeleteTask(const file_browser::FileTask &task, const file_browser::DBFile *file) override;
    bool ModifyTaskKind(const file_browser::FileTask &task, file_browser::FlowKind kind,
                        const file_browser::DBFile *file) override;
    file_browser::FileTask *PickTaskByStatus(const QUuid *fileId, file_browser::FlowKind kind,
                                             const QList<QUuid> &skipped) override;
    void MoveTaskLast(const QUuid &taskKey) override;
    void ClearWarning(const file_browser::DBFile &file) override;
    QList<file_browser::FileTask *> PickTasksByStatus(const QUuid *fileId, const QList<file_browser::FlowKind> &kinds,
                                                      const QList<QUuid> &skipped) override;
    QList<file_browser::FileTask *> PickTasksByStatus(const QUuid *fileId, file_browser::FlowKind kind,
                                                      const QList<QUuid> &skipped) override;
    int GetTaskCountByStatus(const QUuid *fileId, const QList<file_browser::FlowKind> &kinds,
                             const QList<QUuid> &skipped) override;
    bool DeleteTasksByStatus(const QUuid *fileId, file_browser::FlowKind kind) override;
    void NotifyTransfer(const file_browser::DBFile &file, qint64 total, qint64 done) override;
    void NotifyStatusChanged() override;

    // The kinds of the file's stored tasks, oldest first.
    QList<file_browser::FlowKind> TaskKinds(const QUuid &fileId);
    // How often a worker has asked for the tasks of one kind (one look per pass).
    int PickCount(file_browser::FlowKind kind) const;

private:
    void Note(const QString &line);

    std::unique_ptr<file_browser::DataBaseLocalMdb> m_local;
    file_browser::GuidLockList m_busy;
    zuft::FileServerAddress m_server;
    mutable QMutex m_lock;
    QStringList m_notices;
    QHash<int, int> m_picks;
};
