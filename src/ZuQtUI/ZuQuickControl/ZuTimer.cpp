/*
 * Runs one shared thread that counts named waits down and emits waitOut() with the name when a
 * wait runs out. waitTime() and removeWaitTime() change the table from other threads under
 * m_mutex, which run() also takes for each countdown. For tests the sleeping can be replaced by
 * ticks that TickForTests() hands out and waits for.
 */
#include "ZuTimer.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QStringList>

namespace {
constexpr int kTickMs = 10;

QMutex g_instanceMutex;
ZuTimer *g_instance = nullptr;
} // namespace

ZuTimer::ZuTimer() = default;

ZuTimer::~ZuTimer()
{
    // run() sees the request at the top of its loop. The wait is needed because a QThread must not
    // be destroyed while it runs.
    requestInterruption();
    wait();
}

ZuTimer *ZuTimer::instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!g_instance) {
        g_instance = new ZuTimer;
        g_instance->moveToThread(g_instance);
        g_instance->start(QThread::InheritPriority);
        qAddPostRoutine(&ZuTimer::endAtExit);
    }
    return g_instance;
}

// Runs while the application object is destroyed: the thread ends before Qt goes.
void ZuTimer::endAtExit()
{
    ZuTimer *timer = nullptr;
    {
        QMutexLocker lock(&g_instanceMutex);
        timer = g_instance;
        g_instance = nullptr;
    }
    // Deleted after the lock is released: the destructor waits for the thread, which could itself
    // be in a receiver that calls instance().
    delete timer;
}

void ZuTimer::waitTime(const QString &waitIndex, int ms)
{
    QMutexLocker lock(&m_mutex);
    m_waits.insert(waitIndex, ms);
}

void ZuTimer::removeWaitTime(const QString &waitIndex)
{
    QMutexLocker lock(&m_mutex);
    m_waits.remove(waitIndex);
}

void ZuTimer::startTime(const QString &, int)
{
}

void ZuTimer::stopTime(const QString &)
{
}

void ZuTimer::SetManualTicksForTests(bool manual)
{
    QMutexLocker lock(&m_mutex);
    m_manualTicks = manual;
    // Drops ticks not yet run and wakes both sides, so a caller blocked in TickForTests() returns.
    m_ticksWanted = 0;
    m_tickWanted.wakeAll();
    m_tickDone.wakeAll();
}

void ZuTimer::TickForTests(int ticks)
{
    QMutexLocker lock(&m_mutex);
    if (!m_manualTicks || ticks <= 0)
        return;
    m_ticksWanted += ticks;
    m_tickWanted.wakeAll();
    // The time-out lets the loop notice a thread that has ended. A call from the timer's own
    // thread would wait for itself forever.
    while (m_manualTicks && m_ticksWanted > 0 && isRunning())
        m_tickDone.wait(&m_mutex, 100);
}

QStringList ZuTimer::countDown()
{
    QStringList expired;
    QMutexLocker lock(&m_mutex);
    for (auto it = m_waits.begin(); it != m_waits.end();) {
        it.value() -= kTickMs;
        // Expires below zero, not at it: a wait of 20 goes 10, 0, -10 and ends on the third tick.
        if (it.value() < 0) {
            expired << it.key();
            it = m_waits.erase(it);
        } else {
            ++it;
        }
    }
    return expired;
}

void ZuTimer::run()
{
    while (!isInterruptionRequested()) {
        bool manualTick = false;
        {
            QMutexLocker lock(&m_mutex);
            if (m_manualTicks) {
                if (m_ticksWanted == 0) {
                    // Woken by TickForTests; the time-out only lets the end be seen.
                    m_tickWanted.wait(&m_mutex, kTickMs);
                    continue;
                }
                manualTick = true;
            }
        }
        // Emitted outside the lock, so a receiver may arm or remove waits at once.
        for (const QString &key : countDown())
            emit waitOut(key);
        if (!manualTick) {
            msleep(kTickMs);
            continue;
        }
        QMutexLocker lock(&m_mutex);
        // Counted down only after the signals, so TickForTests() returns once they are emitted.
        // The count may already be 0 if the mode was set again meanwhile.
        if (m_ticksWanted > 0)
            --m_ticksWanted;
        m_tickDone.wakeAll();
    }
}
