#pragma once

#include "zubrowserbase_global.h"

#include <QString>

// Small text tests offered to the users of the browser services library.
class ZUBROWSERBASE_EXPORT ZuBrowserBase
{
public:
    ZuBrowserBase();
    ~ZuBrowserBase();
    ZuBrowserBase(const ZuBrowserBase &other);
    ZuBrowserBase &operator=(const ZuBrowserBase &other);

    // False only for the entity name "nbsp" itself (whole text, case-sensitive): a page's
    // non-breaking space is not worth translating.
    static bool isNeedTranslate(const QString &text);
};
