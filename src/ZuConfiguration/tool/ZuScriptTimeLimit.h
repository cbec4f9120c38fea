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
// The run asks for the check itself: every function entry, catch and finally block and loop
// condition of its code calls it (ZuScriptInstrumenter), and so do the natives that walk long
// lengths (ZuScriptGuards); a native's own work is bounded by the lengths they accept. A run
// that has passed its deadline when it ends counts as timed out, checked or not. Nothing of the
// run's thread (no slot, timer or input) runs inside a run: the engine processes no events.
class ZuScriptTimeLimit
{
public:
    enum Stop { NotStopped, TimedOut, Interrupted };

    ZuScriptTimeLimit(QScriptEngine &engine, int limitMs);
    ~ZuScriptTimeLimit();
    ZuScriptTimeLimit(const ZuScriptTimeLimit &) = delete;
    ZuScriptTimeLimit &operator=(const ZuScriptTimeLimit &) = delete;

    // Why the run was aborted, if it was.
    Stop Stopped() const { return m_stop; }
    int LimitMs() const { return m_limitMs; }
    // The run has ended: past its deadline, it timed out even if no check saw it.
    void Finish();

    // Checks the innermost run of the calling thread, if any; true when that run is stopped (an
    // abort is then pending in its engine).
    static bool CheckCurrent();
    // The milliseconds the innermost run of the calling thread has left (0 once it is stopped or
    // past its deadline), or -1 when the thread runs no script.
    static qint64 RemainingOfCurrentMs();

private:
    void Check();

    QScriptEngine &m_engine;
    const int m_limitMs;
    QDeadlineTimer m_deadline;
    ZuScriptTimeLimit *m_enclosing;
    Stop m_stop = NotStopped;
};

} // namespace zuconfiguration
