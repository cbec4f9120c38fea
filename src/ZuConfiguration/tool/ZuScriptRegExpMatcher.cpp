/*
 * Rebuilds a regular expression in a scratch engine and runs that engine's own exec on one fixed
 * text. The constructor prepares the copy, the exec function and the text once; Find then sets
 * lastIndex, calls exec and unpacks the result, so no call depends on where the one before it
 * stopped.
 */
#include "ZuScriptRegExpMatcher.h"

#include <QScriptEngine>
#include <QThreadStorage>

#include <algorithm>

namespace zuconfiguration {

namespace {

QScriptEngine &scratchEngine()
{
    // One engine per thread, as a script engine is not to be used from several at once;
    // QThreadStorage owns it and deletes it when the thread ends.
    static QThreadStorage<QScriptEngine *> engines;
    if (!engines.hasLocalData())
        engines.setLocalData(new QScriptEngine);
    return *engines.localData();
}

} // namespace

ZuScriptRegExpMatcher::ZuScriptRegExpMatcher(const QScriptValue &regExp, const QString &text)
    : m_engine(scratchEngine())
{
    // Global, so that exec searches from lastIndex; the other flags as the expression has them.
    QString flags = QStringLiteral("g");
    if (regExp.property(QStringLiteral("ignoreCase")).toBool())
        flags += QLatin1Char('i');
    if (regExp.property(QStringLiteral("multiline")).toBool())
        flags += QLatin1Char('m');
    QScriptValue constructor = m_engine.globalObject().property(QStringLiteral("RegExp"));
    // Source and flags cross over as plain text, because a script value belongs to the engine that
    // made it.
    m_copy = constructor.construct(QScriptValueList()
                                   << QScriptValue(&m_engine, regExp.property(QStringLiteral("source")).toString())
                                   << QScriptValue(&m_engine, flags));
    m_exec = constructor.property(QStringLiteral("prototype")).property(QStringLiteral("exec"));
    m_text = QScriptValue(&m_engine, text);
}

bool ZuScriptRegExpMatcher::Find(int from, Match &match)
{
    m_copy.setProperty(QStringLiteral("lastIndex"), from);
    const QScriptValue found = m_exec.call(m_copy, QScriptValueList() << m_text);
    if (m_engine.hasUncaughtException()) {
        // The engine outlives this matcher, so an exception left pending would look like a failure
        // of the next one.
        m_engine.clearExceptions();
        return false;
    }
    if (!found.isObject())
        return false;
    match.position = found.property(QStringLiteral("index")).toInt32();
    match.length = found.property(0).toString().size();
    // length counts the whole match at index 0: "(a)(b)" gives 3, hence two captures.
    const int groups = found.property(QStringLiteral("length")).toInt32() - 1;
    match.captures.resize(std::max(groups, 0));
    for (int i = 0; i < groups; ++i) {
        const QScriptValue capture = found.property(quint32(i + 1));
        // A group that matched nothing is an empty text, not a null one.
        match.captures[i] = capture.isUndefined() ? QString() : capture.toString();
        if (!capture.isUndefined() && match.captures[i].isNull())
            match.captures[i] = QString::fromLatin1("");
    }
    return true;
}

} // namespace zuconfiguration
