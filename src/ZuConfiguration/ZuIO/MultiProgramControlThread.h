#pragma once

#include "zuconfiguration_global.h"
#include "ProgramStep.h"
#include "ZuIAutoReleaseThread.h"

#include <QList>
#include <QSharedPointer>

namespace zuconfiguration {

class ZuIFlowExecuter;

// The thread of one multi-step run: waits each step's delay, runs the step, and ends after the
// last one. It starts itself when made and deletes itself after it has finished, through the
// event loop of the thread that made it; nobody holds it. A step that fails (an exception, or the
// executer answering false) is logged and ends the run; the later steps do not run.
class ZUCONFIGURATION_EXPORT MultiProgramControlThread final : public ZuIAutoReleaseThread
{
public:
    MultiProgramControlThread(const QList<ProgramStep> &steps, const QSharedPointer<ZuIFlowExecuter> &executer);
    ~MultiProgramControlThread() override;

    void RunLoop() override;

private:
    void RunSteps();

    const QList<ProgramStep> m_steps;
    const QSharedPointer<ZuIFlowExecuter> m_executer;
};

} // namespace zuconfiguration
