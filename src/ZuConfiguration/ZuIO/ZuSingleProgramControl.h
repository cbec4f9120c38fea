#pragma once

#include "zuconfiguration_global.h"
#include "ZuAProgramControl.h"

namespace zuconfiguration {

// Runs its IO once, at once, on the caller's thread, with its arguments.
class ZUCONFIGURATION_EXPORT ZuSingleProgramControl : public ZuAProgramControl
{
public:
    ZuSingleProgramControl() = default;
    explicit ZuSingleProgramControl(const IOArguments &arguments);

    ZuIProgramControl *Clone() const override;
    void SetArguments(const IOArguments &arguments) override;
    // Throws ZuException "不可能调用": a one-step control has no steps.
    void SetSteps(const QList<ProgramStep> &steps) override;
    int StepCount() const override;
    // Throws ZuException "执行失败" when the executer reports failure; its own exceptions pass.
    bool Execute(const QSharedPointer<ZuIFlowExecuter> &executer) override;
    ProgramControlKind GetProgramControlKind() const override;

    const IOArguments &GetArguments() const { return m_arguments; }

private:
    IOArguments m_arguments;
};

} // namespace zuconfiguration
