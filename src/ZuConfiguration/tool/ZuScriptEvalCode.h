#pragma once

#include <QHash>
#include <QObject>
#include <QScriptProgram>
#include <QString>

class QScriptEngine;

namespace zuconfiguration {

// What the texts a run gives eval run as (ZuScriptCodeGuards): instrumented
// (ZuScriptInstrumenter::Prepare), or refused, and for the direct eval compiled. Kept for the
// texts an engine's runs gave it last, so that an eval of the same text in a loop costs its run,
// not a scan and a compile each time (the engine's own eval keeps what it compiled at each call
// site). A child of its engine, made when first asked for. Not kept: a text longer than
// MaxKeptLength, and one whose instrumentation names a for ... in's state: eval code declares
// that state in its caller's scope, so each eval of such a text gets names of its own (an eval of
// the same text in its own loop would otherwise take over the loop's state). It keeps at most
// MaxKept texts and MaxKeptCharacters in all, and starts again when full.
class ZuScriptEvalCode : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxKept = 64;
    static constexpr int MaxKeptLength = 16 * 1024;
    static constexpr int MaxKeptCharacters = 1024 * 1024;

    struct Code
    {
        // Why the text may not run (thrown as a SyntaxError), or empty.
        QString refusal;
        // What runs: the instrumented text, or the text as it is where the engine's parser rejects
        // it anyway.
        QString text;
        // text, compiled once it first runs in the engine.
        QScriptProgram program;
    };

    // The code of engine (made on first use).
    static ZuScriptEvalCode &Of(QScriptEngine *engine);

    // What source runs as.
    Code Find(const QString &source);

private:
    explicit ZuScriptEvalCode(QScriptEngine *engine);

    // What source runs as, made anew; keepable tells whether it may be kept.
    static Code Make(const QString &source, bool &keepable);

    QHash<QString, Code> m_kept;
    int m_keptCharacters = 0;
};

} // namespace zuconfiguration
