/*
 * Keeps a folder's file records as owned raw pointers: they are added with the parent link set,
 * found by title and deleted on removal. Pointers to a removed record, or to records of a cleared
 * folder, are invalid afterwards.
 */
#include "TreeItem.h"

#include "ZuFileItemId.h"

namespace zufile_browser {

TreeItem::TreeItem()
    : m_title(QStringLiteral("."))
    , m_id(ZuFileItemId::Next())
{
}

TreeItem::TreeItem(const QString &title)
    : m_title(title)
    , m_id(ZuFileItemId::Next())
{
}

TreeItem::~TreeItem()
{
    ClearFileItems();
}

FileItem *TreeItem::AddFileItem(FileItem *item)
{
    if (!item)
        return nullptr;
    // A TreeItem is only ever the data of a folder node.
    item->SetParentTreeItem(static_cast<TreeNode *>(this));
    m_files.append(item);
    return item;
}

FileItem *TreeItem::GetFileItemByTitle(const QString &title) const
{
    for (FileItem *item : m_files) {
        if (item->GetTitle() == title)
            return item;
    }
    return nullptr;
}

bool TreeItem::RemoveFileItemByTitle(const QString &title)
{
    // A title without a record gives null, which the list does not hold because AddFileItem
    // refuses it, so RemoveFileItem returns false.
    return RemoveFileItem(GetFileItemByTitle(title));
}

bool TreeItem::RemoveFileItem(const FileItem *item)
{
    const int index = m_files.indexOf(const_cast<FileItem *>(item));
    if (index < 0)
        return false;
    delete m_files.takeAt(index);
    return true;
}

void TreeItem::ClearFileItems()
{
    qDeleteAll(m_files);
    m_files.clear();
}

} // namespace zufile_browser
