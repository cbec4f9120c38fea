#include "ZuScriptTimeLimit.h"

#include <QScriptEngine>
#include <QThread>

#include <algorithm>

namespace zuconfiguration {

namespace {

// The innermost run of this thread.
thread_local ZuScriptTimeLimit *t_innermost = nullptr;

} // namespace

ZuScriptTimeLimit::ZuScriptTimeLimit(QScriptEngine &engine, int limitMs)
    : m_engine(engine)
    , m_limitMs(limitMs)
    , m_deadline(std::max(limitMs, 0), Qt::PreciseTimer)
    , m_enclosing(t_innermost)
{
    if (m_enclosing)
        m_deadline = std::min(m_deadline, m_enclosing->m_deadline);
    t_innermost = this;
}

ZuScriptTimeLimit::~ZuScriptTimeLimit()
{
    t_innermost = m_enclosing;
}

bool ZuScriptTimeLimit::CheckCurrent()
{
    ZuScriptTimeLimit *run = t_innermost;
    if (!run)
        return false;
    run->Check();
    return run->m_stop != NotStopped;
}

qint64 ZuScriptTimeLimit::RemainingOfCurrentMs()
{
    const ZuScriptTimeLimit *run = t_innermost;
    if (!run)
        return -1;
    if (run->m_stop != NotStopped)
        return 0;
    return std::max<qint64>(run->m_deadline.remainingTime(), 0);
}

void ZuScriptTimeLimit::Finish()
{
    if (m_stop == NotStopped && m_deadline.hasExpired())
        m_stop = TimedOut;
}

void ZuScriptTimeLimit::Check()
{
    if (m_stop == NotStopped) {
        if (m_deadline.hasExpired())
            m_stop = TimedOut;
        else if (QThread::currentThread()->isInterruptionRequested())
            m_stop = Interrupted;
        else
            return;
    }
    // Again at every later check: a script may catch what an abort throws into it, and only a
    // loop's own check would then throw it again.
    m_engine.abortEvaluation();
}

} // namespace zuconfiguration
