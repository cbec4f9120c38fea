#pragma once

#include "zuconfiguration_global.h"
#include "IOArguments.h"

namespace zuconfiguration {

class MultiProgramControlRegistry;

// Runs one IO once on its channel with the given values; what a program control calls per step.
class ZUCONFIGURATION_EXPORT ZuIFlowExecuter
{
public:
    virtual ~ZuIFlowExecuter() = default;
    virtual bool Execute(int step, const IOArguments &arguments) = 0;
    // Where a multi-step run of this executer is kept: the registry of the work site it works
    // for, or null for the process-wide one.
    virtual MultiProgramControlRegistry *GetThreadRegistry() const { return nullptr; }
};

} // namespace zuconfiguration
