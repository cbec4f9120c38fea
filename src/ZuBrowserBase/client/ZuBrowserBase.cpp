/*
 * Compares the whole text with one entity name, so an empty text or "&nbsp;" still counts as
 * translatable.
 */
#include "ZuBrowserBase.h"

ZuBrowserBase::ZuBrowserBase() = default;
ZuBrowserBase::~ZuBrowserBase() = default;
ZuBrowserBase::ZuBrowserBase(const ZuBrowserBase &) = default;
ZuBrowserBase &ZuBrowserBase::operator=(const ZuBrowserBase &) = default;

bool ZuBrowserBase::isNeedTranslate(const QString &text)
{
    return text != QLatin1String("nbsp");
}
