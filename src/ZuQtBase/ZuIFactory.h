#pragma once

#include "zuqtbase_global.h"

// Common base of the factories; nothing but a virtual destructor.
class ZUQTBASE_EXPORT ZuIFactory
{
public:
    virtual ~ZuIFactory();
};
