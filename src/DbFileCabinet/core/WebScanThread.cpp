/*
 * Turns deletions and changes found in the remote database into local flow steps. A pass reads a
 * page of deleted files and, when that page is empty, a page of files; page numbers and the ids to
 * leave out are kept between passes. A pass for a given id looks up that file directly and leaves
 * the paging state alone. The worker sleeps only after a file cycle has ended.
 */
#include "WebScanThread.h"

#include "DBFile.h"
#include "FileTask.h"
#include "FlowOperations.h"
#include "IDataBaseLocal.h"
#include "IFileManager.h"
#include "MirrorFlowTables.h"
#include "ZuSmartList.h"

#include <memory>

namespace file_browser {

WebScanThread::WebScanThread(IDataBaseLocal *local, IDataBase *web, IFileManager *manager)
    : IDBAndWebTaskThread(web, local, manager)
{
    start();
}

WebScanThread::~WebScanThread()
{
    EndAndWait();
}

void WebScanThread::SetScanNow()
{
    m_scanNow = true;
}

void WebScanThread::SetCycleSleep(long ms)
{
    m_cycleSleepMs = ms;
}

bool WebScanThread::RunDbLoop(const QUuid *fileId)
{
    // A page with deletions ends the pass before files are read. The deleted listing restarts at
    // page 1 after its empty page, so it is asked again before each further file page.
    if (!ScanDeletedWebFiles(fileId) || !ScanWebFiles(fileId))
        return false;
    if (fileId)
        return true;
    if (m_scanNow.exchange(false)) {
        // Asked during the cycle: the next one is full and starts after the round's pause.
        m_fullScanCount = 0;
        return true;
    }
    // A request that ends the sleep stays set; ScanWebFiles clears it at page 1 and makes that
    // cycle a full one.
    _Sleep(m_cycleSleepMs, [this] { return m_scanNow.load(); });
    return true;
}

QList<QUuid> WebScanThread::PendingFileIds(FlowKind kind) const
{
    const ZuSmartList<FileTask> tasks(GetManager()->PickTasksByStatus(nullptr, kind, {}));
    QList<QUuid> ids;
    for (const FileTask *task : tasks.list)
        ids.append(task->fileGuid);
    return ids;
}

bool WebScanThread::ScanDeletedWebFiles(const QUuid *fileId)
{
    IFileManager &manager = *GetManager();
    if (fileId) {
        const std::unique_ptr<DBFile> deleted(GetWeb()->GetDeletedDBFile(*fileId, nullptr));
        if (deleted && deleted->keyGuid == *fileId)
            FinishStep(nullptr, deleted->keyGuid, WebDeleted, manager, deleted.get(), 0, 0, true);
        return true;
    }
    // Taken once and kept for all pages of the listing. If the ten files of page 1 were left out
    // when asking for page 2, the listing would move up by ten and the former page 2 would be
    // skipped.
    if (m_deletedPage == 1)
        m_pendingDeletions = PendingFileIds(LocalDelete);
    const int page = m_deletedPage++;
    const ZuSmartList<DBFile> records(
        GetWeb()->GetDeletedDBFiles(nullptr, PageSize, page, m_pendingDeletions, nullptr));
    if (records.list.isEmpty()) {
        m_deletedPage = 1;
        return true;
    }
    for (const DBFile *record : records.list) {
        if (!record->keyGuid.isNull())
            FinishStep(nullptr, record->keyGuid, WebDeleted, manager, record, 0, 0, true);
    }
    manager.NotifyStatusChanged();
    return false;
}

bool WebScanThread::ScanWebFiles(const QUuid *fileId)
{
    if (fileId) {
        const std::unique_ptr<DBFile> remote(GetWeb()->GetDBFile(*fileId, nullptr));
        if (remote && remote->keyGuid == *fileId)
            CheckWebFile(*remote);
        return true;
    }
    if (m_filePage == 1) {
        if (m_scanNow.exchange(false))
            m_fullScanCount = 0;
        m_pendingFiles = PendingFileIds(WebToLocal);
        // The count runs from 1 to 21 and then returns to 1, which marks a full cycle; a reset to
        // 0 becomes 1 here, so that cycle is full as well.
        m_fullScanCount = m_fullScanCount >= FullCycleEvery ? 1 : m_fullScanCount + 1;
    }
    const int page = m_filePage++;
    const ZuSmartList<DBFile> records(GetWeb()->GetDBFiles(nullptr, PageSize, page, m_pendingFiles, nullptr));
    if (records.list.isEmpty()) {
        m_filePage = 1;
        return true;
    }
    for (const DBFile *record : records.list) {
        // The check stands first in the condition so that a full cycle, too, examines each record;
        // the count only decides whether a record that needs nothing ends the cycle.
        if (!CheckWebFile(*record) && m_fullScanCount != 1) {
            m_filePage = 1;
            return true;
        }
    }
    return false;
}

bool WebScanThread::CheckWebFile(const DBFile &remote)
{
    // A record the cabinet cannot take needs nothing, but does not end the cycle either.
    if (!IsAcceptableWebRecord(remote))
        return true;
    IFileManager &manager = *GetManager();
    const std::unique_ptr<DBFile> localFile(GetLocal()->GetDBFile(remote.keyGuid, nullptr));
    if (!localFile) {
        // Without a local record the file is either new or was deleted here. A task of the
        // deletion chain still pending means the latter, and fetching the file would bring it
        // back.
        const QList<FlowKind> deletion = ListDownstream(*MakeFlowNode(DeleteChain));
        if (manager.GetTaskCountByStatus(&remote.keyGuid, deletion, {}) > 0)
            return false;
    } else if (localFile->rightCode >= remote.rightCode) {
        // With 5 held locally, a remote 5 or 4 needs nothing, while a remote 6 goes on to be
        // fetched.
        return false;
    }
    FinishStep(nullptr, remote.keyGuid, WebChanged, manager, &remote, 0, 0, true);
    manager.NotifyStatusChanged();
    return true;
}

} // namespace file_browser
