#pragma once

#include "zuconfiguration_global.h"
#include "IOArguments.h"

namespace zuconfiguration {

// Runs one IO once on its channel with the given values; what a program control calls per step.
class ZUCONFIGURATION_EXPORT ZuIFlowExecuter
{
public:
    virtual ~ZuIFlowExecuter() = default;
    virtual bool Execute(int step, const IOArguments &arguments) = 0;
};

} // namespace zuconfiguration
