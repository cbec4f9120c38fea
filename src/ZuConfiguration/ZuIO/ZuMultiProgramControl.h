#pragma once

#include "zuconfiguration_global.h"
#include "ProgramStep.h"
#include "ZuAProgramControl.h"

namespace zuconfiguration {

// Runs its IO once per step, each after the step's delay, on a thread of its own
// (MultiProgramControlThread) kept by the registry of the executer's work site, which ends it
// with the work site and deletes it once it has finished.
class ZUCONFIGURATION_EXPORT ZuMultiProgramControl : public ZuAProgramControl
{
public:
    ZuMultiProgramControl() = default;

    ZuIProgramControl *Clone() const override;
    // Throws ZuException "不可能调用": a multi-step control takes steps.
    void SetArguments(const IOArguments &arguments) override;
    void SetSteps(const QList<ProgramStep> &steps) override;
    int StepCount() const override;
    // Starts the thread over a copy of the steps and answers true at once. A work site that is
    // being destroyed starts no more runs.
    bool Execute(const QSharedPointer<ZuIFlowExecuter> &executer) override;
    ProgramControlKind GetProgramControlKind() const override;

    const QList<ProgramStep> &GetSteps() const { return m_steps; }

private:
    QList<ProgramStep> m_steps;
};

} // namespace zuconfiguration
