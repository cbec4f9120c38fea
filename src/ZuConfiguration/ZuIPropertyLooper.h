#pragma once

#include "zuconfiguration_global.h"

namespace zuconfiguration {

class ZuIProperty;

// Visits properties; OnProperty answering false stops the visit.
class ZUCONFIGURATION_EXPORT ZuIPropertyLooper
{
public:
    virtual ~ZuIPropertyLooper() = default;
    virtual bool OnProperty(ZuIProperty &property) = 0;
};

} // namespace zuconfiguration
