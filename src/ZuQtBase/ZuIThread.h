#pragma once

#include "zuqtbase_global.h"
#include "ZuMutex.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QSharedPointer>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

// A flag shared by several threads; setting it to true ends all of them.
using ZuForceEndFlag = QSharedPointer<std::atomic<bool>>;

// Base of the suite's worker threads. A derived thread implements one step of work in RunLoop;
// run repeats it with a 500 ms pause (cut in 10 ms slices) until the thread is asked to end through
// its own end flag or a shared force-end flag. The loop holds the run mutex, so whoever ended the
// thread can wait until the loop has really stopped.
//
// Pauses sleep to a deadline on the monotonic clock: a slice that oversleeps (a busy machine) or
// time spent between slices shortens the slices after it, so a pause lasts what it was asked for.
// A pause ends at once when the thread is asked to end or woken (WakeUp). Asking the thread to
// end also sets QThread's interruption request, so that work which cannot look at the end flag
// (a script run) sees it.
//
// Destruction waits for the loop and for the QThread itself, so a thread object is never destroyed
// while run may still execute. A derived thread whose RunLoop may still run when it is destroyed
// calls EndAndWait in its own destructor: by the time this base waits, the derived part is gone.
class ZUQTBASE_EXPORT ZuIThread : public QThread
{
public:
    ZuIThread();
    ~ZuIThread() override = 0;

    void run() override;

    // Sets the end flag and returns the run mutexes to wait on; does not wait. A thread that runs
    // other threads adds their run mutexes, so that one wait covers all of them.
    virtual QList<QSharedPointer<ZuMutex>> End();

    // End, then wait on every returned mutex. From inside RunLoop it returns at once.
    virtual void EndAndWait();
    // EndAndWait, then wait until the thread itself has finished (not from inside it), so that it
    // can be started again at once and nothing of it runs any more.
    void EndAndFinish();

    virtual void RunLoop() = 0;

    // True runs the steps back to back, without the pause.
    virtual bool WeakSleep() const;

    QSharedPointer<ZuMutex> GetRunMutex() const;
    void SetForceEnd(const ZuForceEndFlag &flag);

    static ZuForceEndFlag MakeForceEndFlag();

protected:
    void _End();
    bool _IsEnd() const;

    // Clears the end flag of a thread that has stopped (or never started), so that start runs its
    // loop again, and a wake-up still pending (its first pause is a whole one). Refused, answering
    // false, while the thread runs. A shared force-end flag is left as it is.
    bool ResetEnd();

    // Pauses up to ms in slices of at most 10 ms; returns early when the thread is asked to end,
    // when stop returns true or when WeakSleep turns true. An empty stop throws
    // std::bad_function_call.
    void _Sleep(long ms, const std::function<bool()> &stop) const;
    // The same pause until deadline (a QDeadlineTimer on the monotonic clock).
    void SleepUntil(const QDeadlineTimer &deadline, const std::function<bool()> &stop) const;

    // Ends the thread's current pause at once, or its next one when it is not pausing (new work
    // for a thread that pauses while it has none).
    void WakeUp();

    // The longest slice of a pause: a stop function is asked at least this often.
    static constexpr int SleepSliceMs = 10;

private:
    std::atomic<bool> m_end{false};
    mutable QMutex m_forceEndGuard;
    ZuForceEndFlag m_forceEnd;
    // Whether a force-end flag is shared, so that a thread without one asks no lock.
    std::atomic<bool> m_hasForceEnd{false};
    QSharedPointer<ZuMutex> m_runMutex;
    mutable QMutex m_wakeLock;
    mutable QWaitCondition m_wakeCondition;
    mutable bool m_wakeRequested = false; // under m_wakeLock
};
