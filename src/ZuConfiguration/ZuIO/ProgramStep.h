#pragma once

#include "IOArguments.h"

namespace zuconfiguration {

// One step of a multi-step program control: wait delay milliseconds, then run the IO with the
// arguments.
struct ProgramStep
{
    long delay = 0;
    IOArguments arguments;
};

} // namespace zuconfiguration
