#pragma once

#include "DBFile.h"
#include "FlowKind.h"
#include "IDBAndWebTaskThread.h"

#include <QList>
#include <QMutex>
#include <QSharedPointer>
#include <QUuid>
#include <QWeakPointer>

#include <atomic>
#include <functional>
#include <memory>

namespace file_browser {

class FileTask;

// The cabinet's transfer worker. Each pass starts one transfer thread (FileTransfer) per pending
// task of kind Download and Upload, at most a few per direction at a time (four unless set), and
// first turns each UploadRequest whose file has stored content and no pending DiskToLocalDb into
// an Upload. When a transfer has finished, its handler (on the transfer thread) marks the record in
// the remote database (an upload of a file the server does not know inserts it) and then in the
// local one, and moves the task on (an Upload is deleted, a Download becomes LocalDbToDisk); a
// failed transfer, or a finished one whose remote record cannot be written, puts its task behind
// the others; it is started again in the worker's next round, after the pause.
//
// End also stops every running transfer at its next block (one shared force-end flag) and hands
// back their run mutexes. Transfer threads belong to this thread, which deletes them once they have
// finished; when its loop ends it waits until all of them are gone. Starts itself.
class DBFILECABINET_EXPORT FileExchangeThread : public IDBAndWebTaskThread
{
public:
    FileExchangeThread(IDataBase *web, IDataBaseLocal *local, IFileManager *manager);
    ~FileExchangeThread() override;

    // The most transfers per direction at a time (at least 1).
    void SetTransferLimit(int limit);
    int GetTransferLimit() const;

    void RunLoop() override;
    bool RunDbLoop(const QUuid *fileId) override;
    QList<QSharedPointer<ZuMutex>> End() override;
    void run() override;

    static constexpr int DefaultTransferLimit = 4;

private:
    using Mark = std::function<void(DBFile &)>;

    // One pass of one direction (kind Upload or Download); true when nothing more can be started
    // now.
    bool StartTransfers(const QUuid *fileId, QList<QUuid> &inProgress, ZuMutex &lane, FlowKind kind, const Mark &mark);
    bool StartStep(const DBFile &file, const FileTask &task, QList<QUuid> &inProgress, ZuMutex &lane, FlowKind kind,
                   const Mark &mark);
    // The handler of one transfer's reports.
    void OnReport(const DBFile &file, const FileTask &task, QList<QUuid> &inProgress, ZuMutex &lane, FlowKind kind,
                  const Mark &mark, qint64 total, qint64 done, bool finished, bool failed);
    // Writes the finished transfer's mark into the remote database; false when it refused.
    bool MarkRemote(const DBFile &file, const DBFile &updated, bool upload) const;
    void AdvanceUploadRequests(const QUuid *fileId);
    // Deletes the transfer threads that have finished and forgets their run mutexes.
    void ReleaseFinishedTransfers();

    QList<QWeakPointer<ZuMutex>> m_runMutexes;
    const ZuForceEndFlag m_forceEnd;
    QList<QUuid> m_uploadTasks;
    QList<QUuid> m_downloadTasks;
    // Tasks whose transfer failed in the current round: started again in the next one.
    QList<QUuid> m_failedTransfers;
    QMutex m_failedLock;
    ZuMutex m_uploadLane;
    ZuMutex m_downloadLane;
    // Held while End raises the flag and while a transfer is started.
    QMutex m_startGuard;
    std::atomic<int> m_limit{DefaultTransferLimit};
    // Every running transfer's listener holds a copy: the count tells how many are not deleted.
    const std::shared_ptr<const int> m_transferToken;
};

} // namespace file_browser
