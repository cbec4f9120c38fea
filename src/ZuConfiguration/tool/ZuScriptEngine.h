#pragma once

#include <QScriptProgram>
#include <QScriptValue>

#include <memory>

class QScriptEngine;
class QThread;

namespace zuconfiguration {

// A QScriptEngine that serves one script run after another on one thread, each as if in a new
// engine: a run gets a global object of its own, whose prototype is the engine's original global
// object, so that every global a script makes (an assignment to an undeclared name, the wrapper
// "f") goes with its run. The built-in objects are shared between runs; after each run the engine
// compares them (and the original global object) with what they were when the engine was made,
// and an engine whose built-ins a script has changed (a property added, replaced or removed, a
// prototype changed) serves no further run. Regular-expression statics are reset after a run.
//
// Loops of the engine ask ZuScriptTimeLimit for their check (the engine's event-processing
// interval); a run's global object holds the function EntryCheck, which a run puts at the start
// of every function body (ZuScriptEntryCheck), so that a recursion is checked too. Built and used
// on one thread (ZuScriptEnginePool).
class ZuScriptEngine
{
public:
    // The statement that checks the run's time limit, for the start of each function body.
    static QString EntryCheck();

    ZuScriptEngine();
    ~ZuScriptEngine();
    ZuScriptEngine(const ZuScriptEngine &) = delete;
    ZuScriptEngine &operator=(const ZuScriptEngine &) = delete;

    QScriptEngine &Engine() const { return *m_engine; }
    QThread *Thread() const { return m_thread; }

    // The global object of a new run, in place until EndRun.
    QScriptValue BeginRun();
    // Ends the run: back to the original global object. True when the engine may serve another
    // run: not spoiled, and its built-ins as they were.
    bool EndRun();
    // The run was aborted from inside (a time limit, a failure in a call): the engine serves no
    // further run.
    void Spoil() { m_spoiled = true; }

private:
    std::unique_ptr<QScriptEngine> m_engine;
    QThread *m_thread;
    QScriptValue m_original;
    QScriptValue m_entryCheck;
    // The global object the check runs in: it holds the check function, which no run can reach.
    QScriptValue m_checkScope;
    QScriptProgram m_check;
    bool m_spoiled = false;
};

} // namespace zuconfiguration
