/*
 * Flushes the open C output streams, which _exit would leave unwritten, then ends the process.
 */
#include "ZuProcessExit.h"

#include <cstdio>
#include <unistd.h>

void ZuProcessExit::Now(int code)
{
    std::fflush(nullptr);
    _exit(code);
}
