/*
 * Joins a real local database with recorded notices, so that workers can run against true task
 * storage while a test watches what they report. Task operations go straight to m_local and bypass
 * the inherited tasks and calls lists, which therefore stay empty. File locks go to m_busy, and
 * notifications become text through Note. m_lock guards the notices and the pick counters, and it
 * is not held during database calls or waits.
 */
#include "LocalFileManager.h"

#include "CabinetSchema.h"
#include "DBFile.h"
#include "FlowOperations.h"
#include "ZuSmartList.h"

#include <QDir>

using namespace file_browser;

LocalFileManager::LocalFileManager(const QString &folder)
    : FakeFileManager(folder + QStringLiteral("/files"))
{
    // mkpath also makes the missing parents, so folder itself exists before the database file is
    // created in it.
    QDir().mkpath(folder + QStringLiteral("/files"));
    const QString path = folder + QStringLiteral("/cabinet.mdb");
    // An existing file is kept, so a second manager on the same folder opens the tasks left by the
    // first.
    if (!QFile::exists(path))
        CabinetSchema::CreateDatabaseFile(path);
    m_local = std::make_unique<DataBaseLocalMdb>(path, QString(), QString());
    m_local->MakesureTaskTable();
}

LocalFileManager::~LocalFileManager() = default;

DataBaseLocalMdb &LocalFileManager::Local()
{
    return *m_local;
}

void LocalFileManager::SetFileServer(const zuft::FileServerAddress &address)
{
    // The address has no lock of its own, so set it before worker threads start reading it through
    // GetFileServer.
    m_server = address;
}

const zuft::FileServerAddress &LocalFileManager::GetFileServer() const
{
    return m_server;
}

void LocalFileManager::Note(const QString &line)
{
    QMutexLocker locker(&m_lock);
    m_notices.append(line);
}

QStringList LocalFileManager::Notices() const
{
    QMutexLocker locker(&m_lock);
    return m_notices;
}

int LocalFileManager::NoticeCount(const QString &prefix) const
{
    // Counts by the start of the line, so the trailing space and key matter: with "added A",
    // "status" and "added B", the prefix "added " gives 2 and "added A" gives 1.
    QMutexLocker locker(&m_lock);
    int count = 0;
    for (const QString &notice : m_notices)
        count += notice.startsWith(prefix) ? 1 : 0;
    return count;
}

void LocalFileManager::ClearNotices()
{
    QMutexLocker locker(&m_lock);
    m_notices.clear();
}

void LocalFileManager::MarkFileBusy(const QUuid &id, bool lock)
{
    if (lock)
        m_busy.Lock(id);
    else
        m_busy.UnLock(id, 1);
}

int LocalFileManager::WaitFileIdle(const QUuid &id)
{
    return m_busy.Wait(id);
}

void LocalFileManager::WaitAllFilesIdle()
{
    m_busy.WaitAll();
}

void LocalFileManager::NotifyFileAdded(const DBFile &file)
{
    Note(QStringLiteral("added ") + file.keyGuid.toString());
}

void LocalFileManager::NotifyFileChanged(const DBFile *, const DBFile &newFile)
{
    Note(QStringLiteral("changed ") + newFile.keyGuid.toString());
}

void LocalFileManager::NotifyFilesDeleted(const QList<QUuid> &ids)
{
    // Leaves one line for each id and none for an empty list. Note locks anew each time, so lines
    // from other threads may fall in between.
    for (const QUuid &id : ids)
        Note(QStringLiteral("deleted ") + id.toString());
}

bool LocalFileManager::PushTask(const FileTask &task, const DBFile *)
{
    return m_local->PushFileTask(task);
}

bool LocalFileManager::DeleteTask(const FileTask &task, const DBFile *)
{
    return m_local->DeleteFileTask(task.keyGuid);
}

bool LocalFileManager::ModifyTaskKind(const FileTask &task, FlowKind kind, const DBFile *)
{
    return m_local->ModifyTaskFlowKind(task.keyGuid, kind);
}

FileTask *LocalFileManager::PickTaskByStatus(const QUuid *fileId, FlowKind kind, const QList<QUuid> &skipped)
{
    return m_local->PickTaskByStatus(fileId, kind, skipped);
}

void LocalFileManager::MoveTaskLast(const QUuid &taskKey)
{
    Note(QStringLiteral("last ") + taskKey.toString());
    m_local->MoveTaskLast(taskKey);
}

void LocalFileManager::ClearWarning(const DBFile &file)
{
    // The picked task is owned here and freed on return. A file without a warning gives null, and
    // the call then does nothing.
    const std::unique_ptr<FileTask> warning(PickTaskByStatus(&file.keyGuid, Warning, {}));
    // The warning is ended through the flow step, with this object as the manager, rather than by
    // deleting its row directly.
    if (warning)
        AdvanceTask(*MakeFlowNode(Warning), *warning, file.keyGuid, *this, &file, IdentityFlowMapping(), 0, 0, true);
}

QList<FileTask *> LocalFileManager::PickTasksByStatus(const QUuid *fileId, const QList<FlowKind> &kinds,
                                                      const QList<QUuid> &skipped)
{
    return m_local->PickTasksByStatus(fileId, kinds, skipped);
}

QList<FileTask *> LocalFileManager::PickTasksByStatus(const QUuid *fileId, FlowKind kind, const QList<QUuid> &skipped)
{
    {
        // The scope frees m_lock before the query, so a slow database does not block threads that
        // are adding notices. This single-kind overload is the one that counts; the overload with
        // a list of kinds and PickTaskByStatus leave m_picks alone.
        QMutexLocker locker(&m_lock);
        ++m_picks[kind];
    }
    return m_local->PickTasksByStatus(fileId, kind, skipped);
}

int LocalFileManager::PickCount(FlowKind kind) const
{
    QMutexLocker locker(&m_lock);
    // A kind that was not asked for yet reads as 0.
    return m_picks.value(kind);
}

int LocalFileManager::GetTaskCountByStatus(const QUuid *fileId, const QList<FlowKind> &kinds,
                                           const QList<QUuid> &skipped)
{
    return m_local->GetTaskCountByStatus(fileId, kinds, skipped);
}

bool LocalFileManager::DeleteTasksByStatus(const QUuid *fileId, FlowKind kind)
{
    return m_local->DeleteTasksByStatus(fileId, kind);
}

void LocalFileManager::NotifyTransfer(const DBFile &file, qint64 total, qint64 done)
{
    Note(QStringLiteral("transfer %1 %2 %3").arg(file.keyGuid.toString()).arg(total).arg(done));
}

void LocalFileManager::NotifyStatusChanged()
{
    Note(QStringLiteral("status"));
}

QList<FlowKind> LocalFileManager::TaskKinds(const QUuid &fileId)
{
    // Asks the database directly, so a test's own look does not raise PickCount.
    const ZuSmartList<FileTask> tasks(m_local->PickTasksByStatus(&fileId, QList<FlowKind>(), {}));
    QList<FlowKind> kinds;
    for (const FileTask *task : tasks.list)
        kinds.append(task->flowKind);
    return kinds;
}
