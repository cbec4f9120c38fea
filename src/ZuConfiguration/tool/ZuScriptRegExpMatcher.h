#pragma once

#include <QScriptValue>
#include <QString>
#include <QVector>

class QScriptEngine;

namespace zuconfiguration {

// Matches a run's regular expression one match at a time without touching the run's RegExp
// statics (RegExp.lastMatch, RegExp.$1, ...), which the engine's split leaves as they are: a copy
// of the expression (its source and flags) runs in a scratch engine of the calling thread,
// made on first use and kept while the thread lives.
class ZuScriptRegExpMatcher
{
public:
    struct Match
    {
        int position = -1;
        int length = 0;
        // One text per group of the expression; a null text for a group that took no part.
        QVector<QString> captures;
    };

    ZuScriptRegExpMatcher(const QScriptValue &regExp, const QString &text);

    // The first match that starts at or after from, as the engine finds it searching from there;
    // false when there is none (or the engine gave up on the expression).
    bool Find(int from, Match &match);

private:
    QScriptEngine &m_engine;
    QScriptValue m_copy;
    QScriptValue m_exec;
    QScriptValue m_text;
};

} // namespace zuconfiguration
