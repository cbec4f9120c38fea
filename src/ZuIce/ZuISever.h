#pragma once

#include "zuice_global.h"

#include <string>

namespace zuice {

// An Ice server of the suite: start serving with initialize, read its log with getLog.
class ZUICE_EXPORT ZuISever
{
public:
    ZuISever() = default;
    ZuISever(const ZuISever &) {}
    ZuISever &operator=(const ZuISever &) { return *this; }
    virtual ~ZuISever() = 0;

    virtual bool initialize() = 0;
    virtual std::string getLog() const = 0;
};

} // namespace zuice
