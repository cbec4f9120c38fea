#include "ZuScriptTimeLimit.h"

#include <QScriptEngine>

namespace zuconfiguration {

ZuScriptTimeLimit::ZuScriptTimeLimit(QScriptEngine *engine, int limitMs)
    : QScriptEngineAgent(engine)
    , m_limitMs(limitMs)
{
    m_timer.start();
}

void ZuScriptTimeLimit::positionChange(qint64, int, int)
{
    Check();
}

void ZuScriptTimeLimit::functionEntry(qint64)
{
    Check();
}

void ZuScriptTimeLimit::Check()
{
    if (m_timedOut || m_timer.elapsed() <= m_limitMs)
        return;
    m_timedOut = true;
    engine()->abortEvaluation();
}

} // namespace zuconfiguration
