#pragma once

#include "zutillora_global.h"

// The library's own name as an exported class. It carries nothing; the farm-control service and
// client are the classes of namespace tillora and the factory ZuServerClientCreator.
class ZUTILLORA_EXPORT Tillora
{
public:
    Tillora();
    Tillora(const Tillora &other);
    Tillora &operator=(const Tillora &other);
    ~Tillora();
};
