/*
 * Each constructor takes a new id from ZuFileItemId::Next; it is const, so changing the title or
 * parent never alters it.
 */
#include "FileItem.h"

#include "ZuFileItemId.h"

namespace zufile_browser {

FileItem::FileItem()
    : m_id(ZuFileItemId::Next())
{
}

FileItem::FileItem(ZuTreeItem<TreeItem> *parent)
    : m_parent(parent)
    , m_id(ZuFileItemId::Next())
{
}

FileItem::FileItem(const QString &title)
    : m_title(title)
    , m_id(ZuFileItemId::Next())
{
}

} // namespace zufile_browser
