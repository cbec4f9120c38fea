#pragma once

#include "zuqtbase_global.h"
#include "ZuIFactory.h"

#include <functional>

// Holds one process-wide ZuIFactory: the first call of GetIFactory makes it with its creator,
// every later call returns that same factory. It is deleted at process exit.
class ZUQTBASE_EXPORT ZuFactorySingletonHelper
{
public:
    static ZuIFactory &GetIFactory(const std::function<ZuIFactory *()> &creator);
};
