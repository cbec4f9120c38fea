#pragma once

#include "zuice_global.h"

namespace zuice {

// Holds a typed asynchronous callback of a client whose type the client's header need not name.
class ZUICE_EXPORT ZuListenerDummy
{
public:
    ZuListenerDummy() = default;
    ZuListenerDummy(const ZuListenerDummy &) = delete;
    ZuListenerDummy &operator=(const ZuListenerDummy &) = delete;
    virtual ~ZuListenerDummy();
};

} // namespace zuice
