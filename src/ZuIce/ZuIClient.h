#pragma once

#include "zuice_global.h"

#include <string>

namespace zuice {

// An Ice client of the suite: connect with initialize, read what it logged with getLog.
class ZUICE_EXPORT ZuIClient
{
public:
    ZuIClient() = default;
    ZuIClient(const ZuIClient &) {}
    ZuIClient &operator=(const ZuIClient &) { return *this; }
    virtual ~ZuIClient() = 0;

    virtual bool initialize() = 0;
    virtual std::string getLog() const = 0;
};

} // namespace zuice
