/*
 * Works through the steps in order on a thread of its own. A false answer from the executer is
 * turned into an exception, so both kinds of failure meet in the one catch block of RunLoop and
 * then take the same way out as a normal end.
 */
#include "MultiProgramControlThread.h"

#include "ZuException.h"
#include "ZuFailureFilter.h"
#include "ZuIFlowExecuter.h"
#include "ZuLog.h"

namespace zuconfiguration {

MultiProgramControlThread::MultiProgramControlThread(const QList<ProgramStep> &steps,
                                                     const QSharedPointer<ZuIFlowExecuter> &executer)
    : m_steps(steps)
    , m_executer(executer)
{
}

MultiProgramControlThread::~MultiProgramControlThread()
{
    // Waits here because RunLoop uses m_steps and m_executer, which are already destroyed when the
    // base destructor runs.
    EndAndWait();
}

void MultiProgramControlThread::RunLoop()
{
    try {
        RunSteps();
    } catch (...) {
        ZU_LOG(zulog::KindError, "多步控制执行失败：%s", ZuFailureFilter::TextOfCurrent().toUtf8().constData());
    }
    // The thread object may stay in its registry for a while after the run, so the executer is
    // released now.
    m_executer.reset();
    _End();
}

void MultiProgramControlThread::RunSteps()
{
    const std::function<bool()> never = [] { return false; };
    for (int i = 0; i < m_steps.size(); ++i) {
        _Sleep(m_steps.at(i).delay, never);
        // Tested after the wait, so that a run ended during a delay does not execute the step it
        // was waiting for.
        if (_IsEnd())
            return;
        if (!m_executer || !m_executer->Execute(i, m_steps.at(i).arguments))
            throw ZuException(QStringLiteral("执行失败"));
    }
}

} // namespace zuconfiguration
