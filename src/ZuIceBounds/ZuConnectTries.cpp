/*
 * Turns a call's time bound into two Ice properties, to be set before the communicator is made.
 */
#include "ZuConnectTries.h"

#include <algorithm>
#include <string>

namespace zuicebounds {

const char *const ZuConnectTries::RetryIntervals = "0 100 300";

void ZuConnectTries::Apply(const Ice::PropertiesPtr &properties, int callMs, bool secure)
{
    if (secure || callMs <= 0)
        return;
    // 5000 gives 1666 ms; 2 would divide to 0, hence the floor.
    properties->setProperty("Ice.Override.ConnectTimeout", std::to_string(std::max(1, callMs / Tries)));
    properties->setProperty("Ice.RetryIntervals", RetryIntervals);
}

} // namespace zuicebounds
