#pragma once

#include "zuconfiguration_global.h"
#include "IOArguments.h"
#include "ZuConfigurationKinds.h"
#include "ZuIElement.h"

#include <QList>
#include <QSharedPointer>

namespace zuconfiguration {

class ZuIFlowExecuter;
struct ProgramStep;

// Decides when an IO runs and with which values: it calls the flow executer it is handed.
class ZUCONFIGURATION_EXPORT ZuIProgramControl : public ZuIElement
{
public:
    // A new control of the same kind and content, owned by the caller.
    virtual ZuIProgramControl *Clone() const = 0;
    virtual void SetArguments(const IOArguments &arguments) = 0;
    virtual void SetSteps(const QList<ProgramStep> &steps) = 0;
    virtual int StepCount() const = 0;
    virtual bool Execute(const QSharedPointer<ZuIFlowExecuter> &executer) = 0;
    virtual ProgramControlKind GetProgramControlKind() const = 0;
};

} // namespace zuconfiguration
