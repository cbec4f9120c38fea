#include "ZuIThread.h"

ZuIThread::ZuIThread()
    : m_runMutex(new ZuMutex)
{
}

ZuIThread::~ZuIThread()
{
    _End(); // a pause in progress ends at once
    if (QThread::currentThread() != this) {
        m_runMutex->Wait();
        // The run mutex is released just before run returns (or run may not have begun yet);
        // QThread must not be destroyed before its thread has really finished.
        wait();
    }
}

void ZuIThread::run()
{
    ZuMutexLocker locker(*m_runMutex);
    const std::function<bool()> never = [] { return false; };
    while (!_IsEnd()) {
        RunLoop();
        _Sleep(500, never);
    }
    quit();
}

QList<QSharedPointer<ZuMutex>> ZuIThread::End()
{
    QList<QSharedPointer<ZuMutex>> mutexes;
    mutexes.append(m_runMutex);
    _End();
    return mutexes;
}

void ZuIThread::EndAndWait()
{
    const QList<QSharedPointer<ZuMutex>> mutexes = End();
    for (const auto &mutex : mutexes)
        mutex->Wait();
}

void ZuIThread::EndAndFinish()
{
    EndAndWait();
    if (QThread::currentThread() != this)
        wait();
}

bool ZuIThread::WeakSleep() const
{
    return false;
}

QSharedPointer<ZuMutex> ZuIThread::GetRunMutex() const
{
    return m_runMutex;
}

void ZuIThread::SetForceEnd(const ZuForceEndFlag &flag)
{
    QMutexLocker locker(&m_forceEndGuard);
    m_forceEnd = flag;
    m_hasForceEnd = !flag.isNull();
}

ZuForceEndFlag ZuIThread::MakeForceEndFlag()
{
    return ZuForceEndFlag(new std::atomic<bool>(false));
}

void ZuIThread::_End()
{
    m_end = true;
    requestInterruption();
    WakeUp();
}

void ZuIThread::WakeUp()
{
    QMutexLocker locker(&m_wakeLock);
    m_wakeRequested = true;
    m_wakeCondition.wakeAll();
}

bool ZuIThread::ResetEnd()
{
    if (isRunning())
        return false;
    m_end = false;
    // The wake-up that came with the end is still pending when the loop left before a pause
    // took it (ended during a step); the thread starts again without it.
    QMutexLocker locker(&m_wakeLock);
    m_wakeRequested = false;
    return true;
}

bool ZuIThread::_IsEnd() const
{
    if (m_end)
        return true;
    if (!m_hasForceEnd)
        return false;
    QMutexLocker locker(&m_forceEndGuard);
    return m_forceEnd && m_forceEnd->load();
}

void ZuIThread::_Sleep(long ms, const std::function<bool()> &stop) const
{
    SleepUntil(QDeadlineTimer(qMax(ms, 0L), Qt::PreciseTimer), stop);
}

void ZuIThread::SleepUntil(const QDeadlineTimer &deadline, const std::function<bool()> &stop) const
{
    if (WeakSleep())
        return;
    constexpr qint64 sliceNs = qint64(SleepSliceMs) * 1000 * 1000;
    for (;;) {
        if (_IsEnd() || stop())
            return;
        const qint64 remainingNs = deadline.remainingTimeNSecs();
        if (remainingNs == 0)
            return;
        // A deadline that never expires sleeps in whole slices.
        QDeadlineTimer slice(Qt::PreciseTimer);
        slice.setPreciseRemainingTime(0, remainingNs < 0 || remainingNs > sliceNs ? sliceNs : remainingNs,
                                      Qt::PreciseTimer);
        {
            QMutexLocker locker(&m_wakeLock);
            if (!m_wakeRequested)
                m_wakeCondition.wait(&m_wakeLock, slice);
            if (m_wakeRequested) {
                m_wakeRequested = false;
                return;
            }
        }
        if (WeakSleep())
            return;
    }
}
