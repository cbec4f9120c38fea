#pragma once

#include "zuice_global.h"

// The library's own name as an exported class. It carries nothing; the session base is made of
// the classes of namespace zuice and the logger LogI.
class ZUICE_EXPORT ZuIce
{
public:
    ZuIce();
    ZuIce(const ZuIce &other);
    ZuIce &operator=(const ZuIce &other);
    ~ZuIce();
};
