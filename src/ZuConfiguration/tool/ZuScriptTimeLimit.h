#pragma once

#include <QDeadlineTimer>

class QScriptEngine;

namespace zuconfiguration {

// Watches one script run on the current thread and aborts it (QScriptEngine::abortEvaluation)
// once it has run longer than its limit, or once its thread is asked to end (QThread's
// interruption request, which ZuIThread sets with its end flag). Made on the stack around the
// evaluation; runs nest (a script that sets a value may run a slot script on the same thread),
// and a nested run ends no later than the run around it.
//
// The engine asks for the check itself: its loops call it every CheckIntervalMs of running time
// (the engine's event-processing interval, through the thread's event dispatcher), and every
// function of a script calls it on entry (ZuScriptEntryCheck), so that a loop of any shape and a
// recursion are both seen.
// While a run takes longer than CheckIntervalMs, its thread handles its pending events at each
// check, as QScriptEngine does for long evaluations.
class ZuScriptTimeLimit
{
public:
    enum Stop { NotStopped, TimedOut, Interrupted };

    // The time between two checks of a running loop.
    static constexpr int CheckIntervalMs = 50;

    ZuScriptTimeLimit(QScriptEngine &engine, int limitMs);
    ~ZuScriptTimeLimit();
    ZuScriptTimeLimit(const ZuScriptTimeLimit &) = delete;
    ZuScriptTimeLimit &operator=(const ZuScriptTimeLimit &) = delete;

    // Why the run was aborted, if it was.
    Stop Stopped() const { return m_stop; }
    int LimitMs() const { return m_limitMs; }

    // Checks the innermost run of the calling thread, if any.
    static void CheckCurrent();

private:
    void Check();

    QScriptEngine &m_engine;
    const int m_limitMs;
    QDeadlineTimer m_deadline;
    ZuScriptTimeLimit *m_enclosing;
    Stop m_stop = NotStopped;
};

} // namespace zuconfiguration
