#pragma once

#include "zuqtui_global.h"

// Base of the user-interface items that a ZuUiCreator has a host's element creator make. It holds
// nothing; hosts derive their item classes from it.
class ZUQTUI_EXPORT ZuUiItem
{
public:
    virtual ~ZuUiItem() = 0;

protected:
    ZuUiItem() = default;
    ZuUiItem(const ZuUiItem &) = default;
    ZuUiItem &operator=(const ZuUiItem &) = default;
};
