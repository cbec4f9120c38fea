/*
 * Holds a list of timed steps and, on execution, hands them with the executer to a thread
 * registry, so the caller does not wait for the steps to run.
 */
#include "ZuMultiProgramControl.h"

#include "MultiProgramControlRegistry.h"
#include "ZuIFlowExecuter.h"
#include "ZuException.h"

namespace zuconfiguration {

ZuIProgramControl *ZuMultiProgramControl::Clone() const
{
    auto *copy = new ZuMultiProgramControl;
    copy->m_steps = m_steps;
    return copy;
}

void ZuMultiProgramControl::SetArguments(const IOArguments &)
{
    throw ZuException(QStringLiteral("不可能调用"));
}

void ZuMultiProgramControl::SetSteps(const QList<ProgramStep> &steps)
{
    m_steps = steps;
}

int ZuMultiProgramControl::StepCount() const
{
    return m_steps.size();
}

bool ZuMultiProgramControl::Execute(const QSharedPointer<ZuIFlowExecuter> &executer)
{
    // A null executer, or one without a registry, falls back to the detached registry; the
    // executer itself is passed on to Start as it is.
    MultiProgramControlRegistry *registry = executer ? executer->GetThreadRegistry() : nullptr;
    (registry ? *registry : MultiProgramControlRegistry::Detached()).Start(m_steps, executer);
    return true;
}

ProgramControlKind ZuMultiProgramControl::GetProgramControlKind() const
{
    return MultiProgramControl;
}

} // namespace zuconfiguration
