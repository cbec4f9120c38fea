/*
 * Makes a plain mutex re-entrant by recording its owner and a count. The first Lock takes m_lock,
 * nested ones only count up, and the last Unlock releases it. Once constructed, m_owner and
 * m_count are used only under m_guard.
 */
#include "ZuMutex.h"

#include <QThread>

ZuMutex::ZuMutex() = default;
ZuMutex::~ZuMutex() = default;

long ZuMutex::__AddLockCount(long delta)
{
    QMutexLocker guard(&m_guard);
    m_count += delta;
    return m_count;
}

bool ZuMutex::IsHeldByCurrentThread() const
{
    QMutexLocker guard(&m_guard);
    return m_count > 0 && m_owner == QThread::currentThreadId();
}

void ZuMutex::Lock()
{
    if (IsHeldByCurrentThread()) {
        __AddLockCount(1);
        return;
    }
    // Taken before m_guard, because waiting here with the guard held would keep the holder from
    // unlocking.
    m_lock.lock();
    QMutexLocker guard(&m_guard);
    m_owner = QThread::currentThreadId();
    m_count = 1;
}

bool ZuMutex::TryLock()
{
    if (IsHeldByCurrentThread()) {
        __AddLockCount(1);
        return true;
    }
    if (!m_lock.tryLock())
        return false;
    QMutexLocker guard(&m_guard);
    m_owner = QThread::currentThreadId();
    m_count = 1;
    return true;
}

void ZuMutex::Unlock()
{
    QMutexLocker guard(&m_guard);
    if (m_count <= 0 || m_owner != QThread::currentThreadId())
        return;
    // After two Locks the first Unlock leaves 1 and keeps m_lock.
    if (--m_count == 0) {
        m_owner = nullptr;
        m_lock.unlock();
    }
}

void ZuMutex::Wait() const
{
    if (IsHeldByCurrentThread())
        return;
    m_lock.lock();
    m_lock.unlock();
}

ZuMutexLocker::ZuMutexLocker(ZuMutex &mutex)
    : m_mutex(mutex)
{
    m_mutex.Lock();
}

ZuMutexLocker::~ZuMutexLocker()
{
    m_mutex.Unlock();
}
