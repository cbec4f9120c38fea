#pragma once

#include <QElapsedTimer>
#include <QScriptEngineAgent>

namespace zuconfiguration {

// Watches one run of a script engine and aborts it once it has run longer than its limit. The
// engine owns the agent. The check runs at each statement and function entry, so a loop without a
// statement in its body ("while (true) {}") is not caught.
class ZuScriptTimeLimit : public QScriptEngineAgent
{
public:
    ZuScriptTimeLimit(QScriptEngine *engine, int limitMs);

    bool TimedOut() const { return m_timedOut; }

    void positionChange(qint64 scriptId, int lineNumber, int columnNumber) override;
    void functionEntry(qint64 scriptId) override;

private:
    void Check();

    QElapsedTimer m_timer;
    int m_limitMs;
    bool m_timedOut = false;
};

} // namespace zuconfiguration
