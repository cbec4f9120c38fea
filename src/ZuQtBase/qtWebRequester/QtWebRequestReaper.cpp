/*
 * Deletes request threads once two marks have met: the thread has finished and its creator has
 * released it. Adopt must register a thread before its start; the marks may then arrive in either
 * order and from different threads, so m_lock guards the table they share.
 */
#include "QtWebRequestReaper.h"

QtWebRequestReaper::QtWebRequestReaper()
{
    setObjectName(QStringLiteral("QtWebRequestReaper"));
}

QtWebRequestReaper::~QtWebRequestReaper()
{
    // Threads that have finished are deleted when this thread's loop ends.
    quit();
    wait();
}

QtWebRequestReaper &QtWebRequestReaper::instance()
{
    static QtWebRequestReaper reaper;
    return reaper;
}

void QtWebRequestReaper::Adopt(QThread *thread)
{
    QMutexLocker locker(&m_lock);
    if (!isRunning())
        start();
    m_marks.insert(thread, 0);
    // Makes the reaper's event loop run the finished handler and the deferred deletion. Only the
    // thread an object lives in may move it away, so Adopt belongs on the creator's thread.
    thread->moveToThread(this);
    // Queued to this thread: by then the request thread has left run().
    connect(thread, &QThread::finished, thread, [this, thread]() { AddMark(thread, Finished); });
}

void QtWebRequestReaper::Release(QThread *thread)
{
    AddMark(thread, Released);
}

void QtWebRequestReaper::Discard(QThread *thread)
{
    QMutexLocker locker(&m_lock);
    m_marks.remove(thread);
    thread->deleteLater();
}

int QtWebRequestReaper::PendingCount() const
{
    QMutexLocker locker(&m_lock);
    return m_marks.size();
}

void QtWebRequestReaper::AddMark(QThread *thread, int mark)
{
    QMutexLocker locker(&m_lock);
    const auto it = m_marks.find(thread);
    // A discarded thread has no entry any more, so a late mark is ignored.
    if (it == m_marks.end())
        return;
    *it |= mark;
    // Released alone gives 2 and keeps the entry; Finished then makes it 3, and whichever mark
    // completes the pair triggers the deletion.
    if (*it == (Finished | Released)) {
        m_marks.erase(it);
        thread->deleteLater();
    }
}
