#pragma once

#include <Ice/Initialize.h>

namespace zuicebounds {

// What every Ice server of the suite holds for one peer at most, set up alike for each: the
// requests and answers a connection makes it hold (ZuConnectionBounds).
class ZuServerBounds
{
public:
    // Makes ZuConnectionBounds, with its default bound on every adapter, the observer of the
    // communicator data is for.
    static void install(Ice::InitializationData &data);
};

} // namespace zuicebounds
