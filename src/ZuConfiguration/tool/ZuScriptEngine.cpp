#include "ZuScriptEngine.h"

#include "ZuScriptEntryCheck.h"
#include "ZuScriptSharedUse.h"
#include "ZuScriptTimeLimit.h"

#include <QObject>
#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptValueIterator>
#include <QThread>

namespace zuconfiguration {

namespace {

const QString kEntryCheckName = QStringLiteral("$zuCheck");

// The function a run calls at the start of each function body. A run that is stopped has an
// abort pending; returning from a native function is where the engine notices it.
QScriptValue checkEntry(QScriptContext *, QScriptEngine *)
{
    ZuScriptTimeLimit::CheckCurrent();
    return QScriptValue();
}

// Takes a snapshot of the objects every run shares (the roots, the objects and functions their
// own properties hold, the prototypes of those and of all of them) and answers two functions:
// "unchanged" tells whether they are still as in the snapshot (the same prototype, the same
// number of own properties, the same value under each name), "reset" resets the
// regular-expression statics, as "unchanged" does first and the snapshot did.
const char *const kSnapshot = R"(
(function (roots) {
    var names = Object.getOwnPropertyNames, protoOf = Object.getPrototypeOf;
    var resetStatics = function () { /(?:)/.exec(''); };
    var watched = [];
    function isObject(value) {
        return value !== null && (typeof value === 'object' || typeof value === 'function');
    }
    function watch(value) {
        if (!isObject(value))
            return;
        for (var i = 0; i < watched.length; ++i) {
            if (watched[i] === value)
                return;
        }
        watched.push(value);
    }
    for (var r = 0; r < roots.length; ++r) {
        var root = roots[r], keys = names(root);
        watch(root);
        for (var k = 0; k < keys.length; ++k) {
            var value = root[keys[k]];
            watch(value);
            if (isObject(value))
                watch(value.prototype);
        }
    }
    for (var w = 0; w < watched.length; ++w)
        watch(protoOf(watched[w]));

    resetStatics();
    var snapshot = [];
    for (var s = 0; s < watched.length; ++s) {
        var object = watched[s], own = names(object), values = [];
        for (var v = 0; v < own.length; ++v)
            values.push(object[own[v]]);
        snapshot.push({ object: object, proto: protoOf(object), keys: own, values: values });
    }
    return { reset: resetStatics, unchanged: function () {
        resetStatics();
        for (var e = 0; e < snapshot.length; ++e) {
            var entry = snapshot[e], object = entry.object, keys = entry.keys, values = entry.values;
            if (protoOf(object) !== entry.proto || names(object).length !== keys.length)
                return false;
            for (var n = 0; n < keys.length; ++n) {
                var now = object[keys[n]], then = values[n];
                if (now !== then && (now === now || then === then))
                    return false;
            }
        }
        return true;
    } };
})
)";

const QString kCheckName = QStringLiteral("$zuUnchanged");
const QString kResetName = QStringLiteral("$zuReset");
const QString kWrapperStart = QStringLiteral("f = function() { ");
// The closing brace goes on a line of its own, so a script ending in a // comment still parses.
const QString kWrapperEnd = QStringLiteral("\n}\nf();");

} // namespace

ZuScriptEngine::ZuScriptEngine()
    : m_engine(new QScriptEngine)
    , m_thread(QThread::currentThread())
{
    m_engine->setProcessEventsInterval(ZuScriptTimeLimit::CheckIntervalMs);
    m_original = m_engine->globalObject();
    m_entryCheck = m_engine->newFunction(checkEntry);

    for (QScriptValueIterator it(m_original); it.hasNext();) {
        it.next();
        m_sharedNames.insert(it.name());
    }

    // The prototype of the object a run talks to ("ZuScript") is shared as well.
    QObject probe;
    const QScriptValue wrapper = m_engine->newQObject(&probe);
    QScriptValue roots = m_engine->newArray(2);
    roots.setProperty(0, m_original);
    roots.setProperty(1, wrapper.prototype());
    const QScriptValue snapshot =
        m_engine->evaluate(QString::fromLatin1(kSnapshot)).call(QScriptValue(), QScriptValueList() << roots);
    const QScriptValue unchanged = snapshot.property(QStringLiteral("unchanged"));
    if (!unchanged.isFunction()) {
        m_engine->clearExceptions();
        m_spoiled = true;
    }
    m_checkScope = m_engine->newObject();
    m_checkScope.setPrototype(m_original);
    m_checkScope.setProperty(kCheckName, unchanged);
    m_checkScope.setProperty(kResetName, snapshot.property(QStringLiteral("reset")));
    m_check = QScriptProgram(kCheckName + QStringLiteral("()"));
    m_reset = QScriptProgram(kResetName + QStringLiteral("()"));
}

ZuScriptEngine::~ZuScriptEngine() = default;

QScriptValue ZuScriptEngine::BeginRun()
{
    QScriptValue global = m_engine->newObject();
    global.setPrototype(m_original);
    global.setProperty(kEntryCheckName, m_entryCheck,
                       QScriptValue::ReadOnly | QScriptValue::Undeletable | QScriptValue::SkipInEnumeration);
    m_engine->setGlobalObject(global);
    return global;
}

QScriptValue ZuScriptEngine::Evaluate(const QString &body)
{
    auto it = m_programs.find(body);
    if (it == m_programs.end()) {
        if (m_programs.size() >= MaxPrograms)
            m_programs.clear();
        // Every function of the script checks the time limit when it is called.
        const QString checked = ZuScriptEntryCheck::Insert(body, kEntryCheckName + QStringLiteral("();"));
        Program program;
        program.program = QScriptProgram(kWrapperStart + checked + kWrapperEnd, QString(), 1);
        program.mayChangeShared = ZuScriptSharedUse::MayChange(body, m_sharedNames);
        it = m_programs.insert(body, program);
    }
    m_mayHaveChanged = m_mayHaveChanged || it->mayChangeShared;
    return m_engine->evaluate(it->program);
}

bool ZuScriptEngine::EndRun()
{
    m_engine->clearExceptions();
    if (m_spoiled) {
        m_engine->setGlobalObject(m_original);
        return false;
    }
    m_engine->setGlobalObject(m_checkScope);
    bool unchanged = false;
    {
        // A script may have left a getter on a built-in that the check would call.
        ZuScriptTimeLimit limit(*m_engine, 1000);
        const QScriptValue answer = m_engine->evaluate(m_mayHaveChanged ? m_check : m_reset);
        unchanged = (!m_mayHaveChanged || answer.toBool()) && limit.Stopped() == ZuScriptTimeLimit::NotStopped
            && !m_engine->hasUncaughtException();
    }
    m_mayHaveChanged = false;
    m_engine->clearExceptions();
    m_engine->setGlobalObject(m_original);
    m_spoiled = !unchanged;
    return unchanged;
}

} // namespace zuconfiguration
