/*
 * Keeps one set of arguments and passes it to the flow executer in a direct call as step 0.
 */
#include "ZuSingleProgramControl.h"

#include "ZuException.h"
#include "ZuIFlowExecuter.h"

namespace zuconfiguration {

ZuSingleProgramControl::ZuSingleProgramControl(const IOArguments &arguments)
    : m_arguments(arguments)
{
}

ZuIProgramControl *ZuSingleProgramControl::Clone() const
{
    return new ZuSingleProgramControl(m_arguments);
}

void ZuSingleProgramControl::SetArguments(const IOArguments &arguments)
{
    m_arguments = arguments;
}

void ZuSingleProgramControl::SetSteps(const QList<ProgramStep> &)
{
    throw ZuException(QStringLiteral("不可能调用"));
}

int ZuSingleProgramControl::StepCount() const
{
    // Zero, not one: the count covers step entries, which this control does not take.
    return 0;
}

bool ZuSingleProgramControl::Execute(const QSharedPointer<ZuIFlowExecuter> &executer)
{
    // A null executer counts as a failed run too. Failure leaves by exception, so true is the only
    // value this method returns.
    if (!executer || !executer->Execute(0, m_arguments))
        throw ZuException(QStringLiteral("执行失败"));
    return true;
}

ProgramControlKind ZuSingleProgramControl::GetProgramControlKind() const
{
    return SingleProgramControl;
}

} // namespace zuconfiguration
