#pragma once

#include "zuconfiguration_global.h"
#include "ProgramStep.h"
#include "ZuIThread.h"

#include <QList>
#include <QSharedPointer>

namespace zuconfiguration {

class ZuIFlowExecuter;

// The thread of one multi-step run: waits each step's delay, runs the step, and ends after the
// last one, letting its executer go. A MultiProgramControlRegistry starts it and deletes it once
// it has finished. A step that fails (an exception, or the executer answering false) is logged
// and ends the run; the later steps do not run. Ended from outside, it stops within a 10 ms slice
// of its delay, or after the step it is in.
class ZUCONFIGURATION_EXPORT MultiProgramControlThread final : public ZuIThread
{
public:
    MultiProgramControlThread(const QList<ProgramStep> &steps, const QSharedPointer<ZuIFlowExecuter> &executer);
    ~MultiProgramControlThread() override;

    void RunLoop() override;

private:
    void RunSteps();

    const QList<ProgramStep> m_steps;
    QSharedPointer<ZuIFlowExecuter> m_executer;
};

} // namespace zuconfiguration
