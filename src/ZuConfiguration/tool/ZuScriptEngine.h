#pragma once

#include <QHash>
#include <QScriptProgram>
#include <QScriptValue>
#include <QSet>
#include <QString>

#include <memory>

class QScriptEngine;
class QThread;

namespace zuconfiguration {

// A QScriptEngine that serves one script run after another on one thread, each as if in a new
// engine: a run gets a global object of its own, whose prototype is the engine's original global
// object, so that every global a script makes (an assignment to an undeclared name, the wrapper
// "f") goes with its run. The built-in objects are shared between runs. A run whose text may
// change them (ZuScriptSharedUse) is followed by a comparison of everything reachable from the
// built-ins and the original global object with what it was when the engine was made (each
// object's prototype, its own property names in their order and their whole descriptors,
// Date.prototype's time value), and an engine whose built-ins a script changed serves no further
// run. Regular-expression statics are reset after every run.
//
// The compiled program of each text is kept (a script's rewritten text is the same from run to
// run), so a run costs its own work, not a parse.
//
// A run's code checks its time limit (ZuScriptInstrumenter, through the natives ZuScriptGuards
// puts into the engine before the snapshot); a text that the instrumentation refuses does not
// run. Built and used on one thread (ZuScriptEnginePool).
class ZuScriptEngine
{
public:
    // The most compiled programs an engine keeps.
    static constexpr int MaxPrograms = 256;

    ZuScriptEngine();
    ~ZuScriptEngine();
    ZuScriptEngine(const ZuScriptEngine &) = delete;
    ZuScriptEngine &operator=(const ZuScriptEngine &) = delete;

    QScriptEngine &Engine() const { return *m_engine; }
    QThread *Thread() const { return m_thread; }

    // The global object of a new run, in place until EndRun.
    QScriptValue BeginRun();
    // Evaluates body (a script's text) as the body of a function "f", called at once, in the
    // same evaluation (where a time limit can abort it). Answers what the call answers; a script error is left as the
    // engine's uncaught exception. A text that may not run sets refusal (why) and runs nothing.
    QScriptValue Evaluate(const QString &body, QString &refusal);
    // Ends the run: back to the original global object. True when the engine may serve another
    // run: not spoiled, and its built-ins as they were.
    bool EndRun();
    // The run was aborted from inside (a time limit, a failure in a call): the engine serves no
    // further run.
    void Spoil() { m_spoiled = true; }

private:
    struct Program
    {
        QScriptProgram program;
        bool mayChangeShared = true;
        QString refusal;
    };

    std::unique_ptr<QScriptEngine> m_engine;
    QThread *m_thread;
    QScriptValue m_original;
    // The names of the original global object's properties.
    QSet<QString> m_sharedNames;
    // The names of the built-ins' properties that hold an object or function (or a getter).
    QSet<QString> m_objectMembers;
    QHash<QString, Program> m_programs;
    // The global object the check runs in: it holds the check and reset functions, which no run
    // can reach.
    QScriptValue m_checkScope;
    QScriptProgram m_check;
    QScriptProgram m_reset;
    bool m_mayHaveChanged = false;
    bool m_spoiled = false;
};

} // namespace zuconfiguration
