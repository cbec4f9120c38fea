#include "ZuScriptEngine.h"

#include "ZuScriptGuards.h"
#include "ZuScriptInstrumenter.h"
#include "ZuScriptSharedUse.h"
#include "ZuScriptTimeLimit.h"

#include <QObject>
#include <QScriptContext>
#include <QScriptEngine>
#include <QScriptValueIterator>
#include <QThread>

namespace zuconfiguration {

namespace {

// Takes a snapshot of the objects every run shares: everything reachable from the roots through
// prototypes, property values, getters and setters. For each object it keeps its prototype, the
// names of its own properties in their order and each property's whole descriptor (value or
// getter and setter, writable, enumerable, configurable); besides, the time value of
// Date.prototype, the one built-in whose state no property shows. It answers "unchanged", which
// tells whether all of that is as in the snapshot without calling anything a script may have
// left (no getter is called, Object.prototype is checked first, so that reading a descriptor's
// fields meets nothing a script added), "reset", which resets the regular-expression statics
// (as "unchanged" does once the built-ins it uses are known to be unchanged, and as the snapshot
// did), and "members", the names of properties whose value is an object or function or that
// have a getter or setter.
const char *const kSnapshot = R"(
(function (roots, dateProto, regExp) {
    var names = Object.getOwnPropertyNames, describe = Object.getOwnPropertyDescriptor,
        protoOf = Object.getPrototypeOf;
    var fields = ['value', 'get', 'set', 'writable', 'enumerable', 'configurable'];
    var resetStatics = function () { /(?:)/.exec(''); };
    function isObject(value) {
        return value !== null && (typeof value === 'object' || typeof value === 'function');
    }
    function same(a, b) {
        return a === b ? (a !== 0 || 1 / a === 1 / b) : (a !== a && b !== b);
    }
    var watched = [], entries = [], members = [], regExpEntry = -1;
    function watch(value) {
        if (!isObject(value))
            return;
        for (var i = 0; i < watched.length; ++i) {
            if (watched[i] === value)
                return;
        }
        watched.push(value);
    }
    resetStatics();
    for (var r = 0; r < roots.length; ++r)
        watch(roots[r]);
    for (var w = 0; w < watched.length; ++w) {
        var object = watched[w], keys = names(object), descriptors = [];
        watch(protoOf(object));
        for (var k = 0; k < keys.length; ++k) {
            var d = describe(object, keys[k]);
            descriptors.push(d);
            if (d && (isObject(d.value) || d.get || d.set)) {
                members.push(keys[k]);
                watch(d.value);
                watch(d.get);
                watch(d.set);
            }
        }
        if (object === regExp)
            regExpEntry = entries.length;
        entries.push({ object: object, proto: protoOf(object), keys: keys, descriptors: descriptors });
    }
    var dateTime = dateProto.getTime();

    function sameDescriptor(now, then, withValue) {
        if (now === undefined || then === undefined)
            return now === then;
        for (var f = withValue ? 0 : 1; f < fields.length; ++f) {
            if (!same(now[fields[f]], then[fields[f]]))
                return false;
        }
        return true;
    }
    function sameEntry(entry, withValues) {
        var object = entry.object, keys = entry.keys, now = names(object);
        if (protoOf(object) !== entry.proto || now.length !== keys.length)
            return false;
        for (var n = 0; n < keys.length; ++n) {
            if (now[n] !== keys[n])
                return false;
        }
        for (var m = 0; m < keys.length; ++m) {
            if (!sameDescriptor(describe(object, keys[m]), entry.descriptors[m], withValues))
                return false;
        }
        return true;
    }
    return { reset: resetStatics, members: members, unchanged: function () {
        for (var e = 0; e < entries.length; ++e) {
            if (!sameEntry(entries[e], e !== regExpEntry))
                return false;
        }
        // The regular-expression statics hold what the run matched last.
        resetStatics();
        return (regExpEntry < 0 || sameEntry(entries[regExpEntry], true)) && same(dateProto.getTime(), dateTime);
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
    m_original = m_engine->globalObject();
    ZuScriptGuards::Install(*m_engine);

    for (QScriptValueIterator it(m_original); it.hasNext();) {
        it.next();
        m_sharedNames.insert(it.name());
    }

    // Object.prototype comes first: the comparison relies on it before anything else. The
    // prototype of the object a run talks to ("ZuScript") is shared as well.
    QObject probe;
    const QScriptValue wrapper = m_engine->newQObject(&probe);
    QScriptValue roots = m_engine->newArray(3);
    roots.setProperty(0, m_original.property(QStringLiteral("Object")).property(QStringLiteral("prototype")));
    roots.setProperty(1, m_original);
    roots.setProperty(2, wrapper.prototype());
    const QScriptValue snapshot = m_engine->evaluate(QString::fromLatin1(kSnapshot))
                                      .call(QScriptValue(),
                                            QScriptValueList()
                                                << roots
                                                << m_original.property(QStringLiteral("Date")).property(QStringLiteral("prototype"))
                                                << m_original.property(QStringLiteral("RegExp")));
    const QScriptValue unchanged = snapshot.property(QStringLiteral("unchanged"));
    if (!unchanged.isFunction()) {
        m_engine->clearExceptions();
        m_spoiled = true;
    }
    const QScriptValue members = snapshot.property(QStringLiteral("members"));
    const int memberCount = members.property(QStringLiteral("length")).toInt32();
    for (int i = 0; i < memberCount; ++i)
        m_objectMembers.insert(members.property(quint32(i)).toString());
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
    m_engine->setGlobalObject(global);
    return global;
}

QScriptValue ZuScriptEngine::Evaluate(const QString &body, QString &refusal)
{
    auto it = m_programs.find(body);
    if (it == m_programs.end()) {
        if (m_programs.size() >= MaxPrograms)
            m_programs.clear();
        Program program;
        // Every function, catch and finally block and loop of the script checks the time limit.
        const ZuScriptInstrumenter::Prepared checked = ZuScriptInstrumenter::Prepare(body, ZuScriptInstrumenter::Code::Function, kWrapperStart, kWrapperEnd);
        switch (checked.use) {
        case ZuScriptInstrumenter::Use::Instrumented:
            // The run's own function checks the limit when it is called, as a recursion of "f" may.
            program.program = QScriptProgram(
                kWrapperStart + ZuScriptInstrumenter::EntryCheck() + checked.text + kWrapperEnd, QString(), 1);
            break;
        case ZuScriptInstrumenter::Use::AsIs:
            program.program = QScriptProgram(kWrapperStart + checked.text + kWrapperEnd, QString(), 1);
            break;
        case ZuScriptInstrumenter::Use::Refused:
            program.refusal = checked.refusal.isEmpty()
                ? QStringLiteral("无法确认脚本的结构：括号、字符串或注释没有结束")
                : checked.refusal;
            break;
        }
        program.mayChangeShared = ZuScriptSharedUse::MayChange(body, m_sharedNames, m_objectMembers);
        it = m_programs.insert(body, program);
    }
    refusal = it->refusal;
    if (!refusal.isEmpty())
        return QScriptValue();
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
        // The comparison calls nothing a script may have left; the limit is a guard only.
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
