/*
 * Builds file nodes either without a model or bound to one.
 */
#include "ZuQuickFileItem.h"

ZuQuickFileItem::ZuQuickFileItem(QObject *parent)
    : Base(parent)
{
}

ZuQuickFileItem::ZuQuickFileItem(ZuQuickTreeModelInterface *model)
    : Base(model)
{
}
