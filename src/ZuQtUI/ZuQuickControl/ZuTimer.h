#pragma once

#include "zuqtui_global.h"

#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

// The process-wide keyed timer: a thread that counts down one-shot waits on a 10 ms tick and
// reports each wait that runs out with waitOut(key), from its own thread. Receivers living in
// other threads get the signal queued. Keys are shared by the whole process.
//
// The thread is made on first use and ended, and the timer deleted, while the application
// object is being destroyed, so a program ends without a running thread.
class ZUQTUI_EXPORT ZuTimer : public QThread
{
    Q_OBJECT

public:
    static ZuTimer *instance();

    // Arms the wait `waitIndex` for `ms` milliseconds, or restarts it when it is pending. A wait
    // of ms fires on the tick where its remaining time first drops below zero: a wait of 0 on
    // the next tick, one of 800 on the 81st.
    Q_INVOKABLE void waitTime(const QString &waitIndex, int ms);
    // Forgets the wait; it does not fire.
    Q_INVOKABLE void removeWaitTime(const QString &waitIndex);
    // Kept for QML files that call them; they do nothing and timeOut is never emitted.
    Q_INVOKABLE void startTime(const QString &timeIndex, int ms);
    Q_INVOKABLE void stopTime(const QString &timeIndex);

    // For tests: with manual ticks the thread runs only the ticks TickForTests asks for, so waits
    // run out after a number of ticks, not of milliseconds of a clock that a busy machine
    // stretches. Turning manual ticks off lets the clock drive again.
    void SetManualTicksForTests(bool manual);
    // Has the timer's thread run `ticks` ticks and returns once they are done, their waitOut
    // signals emitted (receivers in other threads still get them through their event loops).
    // Only with manual ticks.
    void TickForTests(int ticks);

signals:
    void waitOut(const QString &waitIndex);
    void timeOut(const QString &timeIndex);

protected:
    void run() override;

private:
    ZuTimer();
    ~ZuTimer() override;
    static void endAtExit();
    // Counts every wait down by one tick; returns the keys of those that ran out.
    QStringList countDown();

    QMutex m_mutex;
    QMap<QString, int> m_waits;
    QWaitCondition m_tickWanted;
    QWaitCondition m_tickDone;
    bool m_manualTicks = false;
    int m_ticksWanted = 0;
};
