/*
 * Runs one round of a worker: listed priority files first, then general passes, with the work
 * itself done by the derived class's RunDbLoop. The priority list is shared with the threads that
 * push or wait and does its own locking. The list of failed tasks has no lock and lasts for one
 * round.
 */
#include "IDBTaskThread.h"

#include "CabinetLog.h"
#include "file_browser/ZuDBException.h"

#include <exception>

namespace file_browser {

std::atomic<int> IDBTaskThread::s_liveCount{0};

namespace {

// The pause after a round that was cut short by a failure.
constexpr long FailurePauseMs = 100;

} // namespace

IDBTaskThread::IDBTaskThread(IDataBaseLocal *local, IFileManager *manager)
    : m_local(local)
    , m_manager(manager)
{
    ++s_liveCount;
}

IDBTaskThread::~IDBTaskThread()
{
    --s_liveCount;
}

void IDBTaskThread::PushPriorityFile(const QUuid &fileId)
{
    m_priorityFiles.Lock(fileId);
}

int IDBTaskThread::WaitPriorityFile(const QUuid &fileId)
{
    return m_priorityFiles.Wait(fileId);
}

void IDBTaskThread::RunLoop()
{
    // Gives tasks that failed in the previous round another chance in this one.
    m_failedTasks.clear();
    try {
        ServeRound();
    } catch (const ZuDBException &) {
        // The remote database could not be reached; the round is tried again after the pause.
        ZU_CABINET_DEBUG() << QStringLiteral("网络调用失败");
        Pause(FailurePauseMs);
    } catch (const std::exception &e) {
        ZU_CABINET_DEBUG() << QStringLiteral("worker round failed:") << QString::fromUtf8(e.what());
        Pause(FailurePauseMs);
    } catch (...) {
        ZU_CABINET_DEBUG() << QStringLiteral("worker round failed");
        Pause(FailurePauseMs);
    }
}

void IDBTaskThread::ServeRound()
{
    // Works on a copy of the list, so a file pushed during the round is served first only in the
    // next one. A file pushed twice appears twice, and each UnLock removes one entry.
    const QList<QUuid> ids = m_priorityFiles.GetIds();
    for (const QUuid &id : ids) {
        while (!_IsEnd()) {
            if (RunDbLoop(&id)) {
                // The 1 is what WaitPriorityFile returns to a thread waiting on this entry.
                m_priorityFiles.UnLock(id, 1);
                break;
            }
        }
        if (_IsEnd())
            return;
    }
    // The passes run in the condition itself: each false result means work was done and calls for
    // another pass, and an end request is checked before each.
    while (!_IsEnd() && !RunDbLoop(nullptr)) {
    }
}

IDataBaseLocal *IDBTaskThread::GetLocal() const
{
    return m_local;
}

IFileManager *IDBTaskThread::GetManager() const
{
    return m_manager;
}

bool IDBTaskThread::IsEnding() const
{
    return _IsEnd();
}

void IDBTaskThread::NoteFailedTask(const QUuid &taskKey)
{
    // Keeps each key once, however often its step is reported as failed.
    if (!m_failedTasks.contains(taskKey))
        m_failedTasks.append(taskKey);
}

const QList<QUuid> &IDBTaskThread::GetFailedTasks() const
{
    return m_failedTasks;
}

int IDBTaskThread::LiveCount()
{
    return s_liveCount.load();
}

void IDBTaskThread::Pause(long ms) const
{
    _Sleep(ms, [] { return false; });
}

} // namespace file_browser
