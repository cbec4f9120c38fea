#pragma once

#include "FlowKind.h"
#include "IDBAndWebTaskThread.h"

#include <QList>
#include <QUuid>

#include <atomic>

namespace file_browser {

class DBFile;

// Pages through the remote list of deleted files and the remote file list, 10 records a page,
// and turns what is deleted, new or newer into LocalDelete and WebToLocal tasks. Files with such a
// task pending are left out of the listing. An ordinary file cycle stops at the first remote file
// that needs nothing; a full cycle (the first of the worker, the one after a scan-now request, and
// every 21st) reads every page. Between cycles the worker sleeps up to 20 s; a scan-now request
// ends the sleep. The paging state belongs to this worker, so two cabinets in one process never
// share pages. Starts itself.
class DBFILECABINET_EXPORT WebScanThread : public IDBAndWebTaskThread
{
public:
    WebScanThread(IDataBaseLocal *local, IDataBase *web, IFileManager *manager);
    ~WebScanThread() override;

    // Any thread: the next file cycle is a full one, starting at once.
    void SetScanNow();
    // The sleep between cycles (20 s unless set).
    void SetCycleSleep(long ms);

    bool RunDbLoop(const QUuid *fileId) override;

    static constexpr int PageSize = 10;
    static constexpr long CycleSleepMs = 20000;
    // A full cycle every this many file cycles.
    static constexpr int FullCycleEvery = 21;

private:
    bool ScanDeletedWebFiles(const QUuid *fileId);
    bool ScanWebFiles(const QUuid *fileId);
    bool CheckWebFile(const DBFile &remote);
    QList<QUuid> PendingFileIds(FlowKind kind) const;

    std::atomic<bool> m_scanNow{false};
    std::atomic<long> m_cycleSleepMs{CycleSleepMs};
    int m_filePage = 1;
    int m_deletedPage = 1;
    int m_fullScanCount = 0;
    QList<QUuid> m_pendingFiles;
    QList<QUuid> m_pendingDeletions;
};

} // namespace file_browser
