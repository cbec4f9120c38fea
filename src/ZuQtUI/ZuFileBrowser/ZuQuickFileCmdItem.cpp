/*
 * Hands both construction forms, QObject parent or tree model, to Base.
 */
#include "ZuQuickFileCmdItem.h"

ZuQuickFileCmdItem::ZuQuickFileCmdItem(QObject *parent)
    : Base(parent)
{
}

ZuQuickFileCmdItem::ZuQuickFileCmdItem(ZuQuickTreeModelInterface *model)
    : Base(model)
{
}
