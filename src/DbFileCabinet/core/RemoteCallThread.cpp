/*
 * Runs posted jobs one at a time on its own thread. Post, End and run share the queue and the
 * ending flag under one mutex, and the condition wakes the thread for a new job or for the end.
 */
#include "RemoteCallThread.h"

#include "CabinetLog.h"

#include <exception>

namespace file_browser {

RemoteCallThread::~RemoteCallThread()
{
    End();
}

bool RemoteCallThread::Post(Job job)
{
    QMutexLocker locker(&m_lock);
    if (m_ending)
        return false;
    m_jobs.enqueue(std::move(job));
    if (!isRunning())
        start();
    m_posted.wakeAll();
    return true;
}

void RemoteCallThread::End()
{
    {
        QMutexLocker locker(&m_lock);
        m_ending = true;
        m_jobs.clear();
        m_posted.wakeAll();
    }
    // Waits with the lock released, since run needs it to see the flag.
    wait();
}

void RemoteCallThread::run()
{
    for (;;) {
        Job job;
        {
            QMutexLocker locker(&m_lock);
            while (m_jobs.isEmpty() && !m_ending)
                m_posted.wait(&m_lock);
            if (m_ending)
                return;
            job = m_jobs.dequeue();
        }
        try {
            // Runs outside the lock, so Post and End are not held up by a long job.
            job();
        } catch (const std::exception &e) {
            ZU_CABINET_DEBUG() << QStringLiteral("remote call failed:") << QString::fromUtf8(e.what());
        } catch (...) {
            ZU_CABINET_DEBUG() << QStringLiteral("remote call failed");
        }
    }
}

} // namespace file_browser
