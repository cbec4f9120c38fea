/*
 * Runs the cabinet's downloads and uploads side by side, each on a thread of its own, and books
 * their results. A pass goes from RunDbLoop through StartTransfers to StartStep, which starts a
 * transfer whose reports come back to OnReport on that transfer's thread. Each direction has a
 * list of running tasks guarded by its lane mutex, held both while starting and while reporting.
 * m_startGuard orders starting against End, and m_failedLock guards the failed tasks, which both
 * directions share. Where a lane is needed together with one of these two, the lane is locked
 * first; keep that order, or two threads can block each other.
 */
#include "FileExchangeThread.h"

#include "CabinetLog.h"
#include "FileTask.h"
#include "FileTransListenerT.h"
#include "FileTransfer.h"
#include "FlowOperations.h"
#include "IDataBaseLocal.h"
#include "IFileManager.h"
#include "RunOneTask.h"
#include "WebRevision.h"
#include "ZuSmartList.h"
#include "file_browser/ZuDBException.h"

#include <QCoreApplication>

namespace file_browser {

// The thread is started last because it uses the members at once. The token's count is 1 here, the
// member's own copy.
FileExchangeThread::FileExchangeThread(IDataBase *web, IDataBaseLocal *local, IFileManager *manager)
    : IDBAndWebTaskThread(web, local, manager)
    , m_forceEnd(MakeForceEndFlag())
    , m_transferToken(std::make_shared<const int>(0))
{
    start();
}

FileExchangeThread::~FileExchangeThread()
{
    EndAndWait();
}

// A limit of 0 or less becomes 1. Lowering it stops nothing: with four downloads running and a new
// limit of 2, the next one starts when fewer than two are left.
void FileExchangeThread::SetTransferLimit(int limit)
{
    m_limit = qMax(1, limit);
}

int FileExchangeThread::GetTransferLimit() const
{
    return m_limit;
}

void FileExchangeThread::RunLoop()
{
    {
        // The lock has its own block because the loop below needs the same mutex again, in
        // StartTransfers and OnReport.
        QMutexLocker locker(&m_failedLock);
        m_failedTransfers.clear();
    }
    IDBAndWebTaskThread::RunLoop();
}

// Downloads go first: upload requests and uploads get their turn only in a pass where the download
// direction has nothing more to start, which includes a full lane. The two lambdas are the changes
// a finished transfer makes to its record: one more download counted, or the status set to
// uploaded.
bool FileExchangeThread::RunDbLoop(const QUuid *fileId)
{
    ReleaseFinishedTransfers();
    const bool downloadsDone =
        StartTransfers(fileId, m_downloadTasks, m_downloadLane, Download, [](DBFile &file) { ++file.downloadCount; });
    if (!downloadsDone)
        return false;
    AdvanceUploadRequests(fileId);
    return StartTransfers(fileId, m_uploadTasks, m_uploadLane, Upload,
                          [](DBFile &file) { file.flowStatus = DBFile::StatusUploaded; });
}

// Raising the flag and collecting the mutexes under m_startGuard leaves no gap: a transfer either
// was started before and is in the list, or StartStep sees the flag and starts none. Entries whose
// mutex is already gone are skipped.
QList<QSharedPointer<ZuMutex>> FileExchangeThread::End()
{
    QList<QSharedPointer<ZuMutex>> mutexes;
    {
        QMutexLocker guard(&m_startGuard);
        m_forceEnd->store(true);
        for (const QWeakPointer<ZuMutex> &weak : qAsConst(m_runMutexes)) {
            if (QSharedPointer<ZuMutex> mutex = weak.toStrongRef())
                mutexes.append(mutex);
        }
    }
    mutexes.append(IDBAndWebTaskThread::End());
    return mutexes;
}

void FileExchangeThread::run()
{
    // The run mutex stays held until every transfer thread is deleted, so whoever waits for this
    // worker also waits until nothing of it touches the databases or the manager any more.
    ZuMutexLocker running(*GetRunMutex());
    IDBAndWebTaskThread::run();
    // Raised here too, for a loop that ended without this class's End; otherwise the wait below
    // would last until the transfers had run to their end.
    m_forceEnd->store(true);
    // Each listener's handler holds one copy of the token, so two remaining transfers make a count
    // of 3. The loop must deliver the deletions itself, since the listeners go only with their
    // threads.
    while (m_transferToken.use_count() > 1) {
        ReleaseFinishedTransfers();
        msleep(2);
    }
    ReleaseFinishedTransfers();
}

bool FileExchangeThread::StartTransfers(const QUuid *fileId, QList<QUuid> &inProgress, ZuMutex &lane, FlowKind kind,
                                        const Mark &mark)
{
    ZuMutexLocker locker(lane);
    if (inProgress.size() >= m_limit)
        return true;
    // Tasks already running and those that failed in this round are passed over; without the
    // second group a failing task would be started again at once.
    QList<QUuid> excluded = inProgress;
    {
        QMutexLocker failedLocker(&m_failedLock);
        excluded += m_failedTransfers;
    }
    // The lane stays locked until StartStep has listed the task. A transfer that finishes at once
    // therefore waits in OnReport and cannot remove its key before it was added.
    return RunOneTask(*this, fileId, excluded, kind, [&](const DBFile &file, const FileTask &task) {
        return StartStep(file, task, inProgress, lane, kind, mark);
    });
}

bool FileExchangeThread::StartStep(const DBFile &file, const FileTask &task, QList<QUuid> &inProgress, ZuMutex &lane,
                                   FlowKind kind, const Mark &mark)
{
    ZU_CABINET_DEBUG() << QStringLiteral("开始传输文件") << file.GetDiskFileName();
    QList<QUuid> *const running = &inProgress;
    ZuMutex *const laneMutex = &lane;
    // File and task are captured by value because the references end with this call, while the
    // reports come later. The list and the lane are members, which outlive the transfers because
    // run waits for them.
    auto listener = std::make_unique<FileTransListenerT>(
        [this, file, task, running, laneMutex, kind, mark,
         token = m_transferToken](qint64 total, qint64 done, bool finished, bool failed) {
            OnReport(file, task, *running, *laneMutex, kind, mark, total, done, finished, failed);
        });
    // Checked under the guard that End holds. When the answer is false, the listener is freed here
    // and its token copy with it.
    QMutexLocker guard(&m_startGuard);
    if (IsEnding() || m_forceEnd->load())
        return false;
    const FileTransfer transfer(GetWeb(), GetLocal());
    // The transfer thread owns the listener and deletes itself when it has finished.
    const QSharedPointer<ZuMutex> runMutex =
        kind == Upload ? transfer.StartUpload(file, GetManager(), m_forceEnd, listener.release(), task)
                       : transfer.StartDownload(file, GetManager(), m_forceEnd, listener.release(), task);
    m_runMutexes.append(runMutex);
    inProgress.append(task.keyGuid);
    return true;
}

// Runs for every report, so plain progress goes straight to NotifyTransfer. A finished transfer is
// booked remotely first; the task and the local record change only after that succeeded, so a
// failure leaves both ready for another transfer. An exception from the remote database counts as
// a refusal.
void FileExchangeThread::OnReport(const DBFile &file, const FileTask &task, QList<QUuid> &inProgress, ZuMutex &lane,
                                  FlowKind kind, const Mark &mark, qint64 total, qint64 done, bool finished,
                                  bool failed)
{
    ZuMutexLocker locker(lane);
    IFileManager &manager = *GetManager();
    bool failedNow = failed;
    if (finished) {
        DBFile updated = NextRevision(file);
        mark(updated);
        bool marked = false;
        try {
            marked = MarkRemote(file, updated, kind == Upload);
        } catch (const ZuDBException &) {
            ZU_CABINET_DEBUG() << QStringLiteral("网络调用失败");
        }
        if (marked) {
            updated = AsHeldByServer(*GetWeb(), updated);
            AdvanceTask(*MakeFlowNode(kind), task, file.keyGuid, manager, &file, IdentityFlowMapping(), 0, 0, false);
            inProgress.removeAll(task.keyGuid);
            manager.NotifyFileChanged(&file, updated);
            GetLocal()->UpdateDBFile(file, updated);
            manager.NotifyStatusChanged();
            ZU_CABINET_DEBUG() << QStringLiteral("传输文件成功") << file.GetDiskFileName();
        } else {
            failedNow = true;
        }
    }
    // Reached by a failed transfer and by a finished one that could not be marked. The key leaves
    // the running list, which frees a place in the lane, and is barred until RunLoop clears the
    // failed list.
    if (failedNow) {
        inProgress.removeAll(task.keyGuid);
        manager.MoveTaskLast(task.keyGuid);
        QMutexLocker failedLocker(&m_failedLock);
        m_failedTransfers.append(task.keyGuid);
    }
    manager.NotifyTransfer(file, total, done);
}

bool FileExchangeThread::MarkRemote(const DBFile &file, const DBFile &updated, bool upload) const
{
    if (upload) {
        // Nothing else puts a new file on the server: the first upload of a file inserts it.
        const std::unique_ptr<DBFile> known(GetWeb()->GetDBFile(file.keyGuid, nullptr));
        if (!known)
            return GetWeb()->InsertDBFile(updated);
    }
    return GetWeb()->UpdateDBFile(file, updated);
}

// Each request has one of three outcomes: without a local record it is deleted, or noted as failed
// if that is refused; with content not yet ready it stays as it is for a later pass; otherwise it
// moves on.
void FileExchangeThread::AdvanceUploadRequests(const QUuid *fileId)
{
    IFileManager &manager = *GetManager();
    const ZuSmartList<FileTask> requests(manager.PickTasksByStatus(fileId, UploadRequest, GetFailedTasks()));
    for (const FileTask *request : requests.list) {
        if (IsEnding())
            return;
        const std::unique_ptr<DBFile> file(GetLocal()->GetDBFile(request->fileGuid, nullptr));
        if (!file) {
            if (!manager.DeleteTask(*request, nullptr))
                NoteFailedTask(request->keyGuid);
            continue;
        }
        // Submitted content is sent once it is stored: not before the working copy's pending
        // store has run.
        if (GetLocal()->IsFileDataEmpty(file->keyGuid)
            || manager.GetTaskCountByStatus(&file->keyGuid, {DiskToLocalDb}, {}) > 0)
            continue;
        AdvanceTask(*MakeFlowNode(UploadRequest), *request, file->keyGuid, manager, file.get(), IdentityFlowMapping(),
                    0, 0, false);
    }
}

void FileExchangeThread::ReleaseFinishedTransfers()
{
    // A finished transfer asks for its deletion by a queued call to this thread, which has no
    // event loop: both that call and the deletion it posts are delivered here.
    QCoreApplication::sendPostedEvents();
    // Without an event loop Qt delivers deferred deletions only when they are asked for by type,
    // so the call above does not cover them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QMutexLocker guard(&m_startGuard);
    m_runMutexes.erase(std::remove_if(m_runMutexes.begin(), m_runMutexes.end(),
                                      [](const QWeakPointer<ZuMutex> &weak) { return weak.isNull(); }),
                       m_runMutexes.end());
}

} // namespace file_browser
