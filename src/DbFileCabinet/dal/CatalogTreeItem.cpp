/*
 * Holds one folder of the tree together with its child folders and, once loaded, its files. An
 * item owns both: they are deleted with it, so deleting the root frees the whole tree. Children
 * can be taken out again alive, while files are deleted on removal or replacement. The parent link
 * is set and cleared only along with the child list.
 */
#include "CatalogTreeItem.h"

#include "DBFile.h"

namespace file_browser {

CatalogTreeItem::CatalogTreeItem()
    : keyGuid(QUuid::createUuid())
{
}

CatalogTreeItem::CatalogTreeItem(const QUuid &keyGuid, const QUuid &parentGuid, const QString &title, int sortIndex)
    : keyGuid(keyGuid)
    , parentGuid(parentGuid)
    , title(title)
    , sortIndex(sortIndex)
{
}

CatalogTreeItem::~CatalogTreeItem()
{
    DeleteChildren();
    if (m_files)
        qDeleteAll(*m_files);
}

// The chain stops at the first Visit that returns false, so a looper can end the walk early.
void CatalogTreeItem::LoopFields(FieldsLooper &looper) const
{
    looper.Visit(QStringLiteral("KeyGuid"), keyGuid)
        && looper.Visit(QStringLiteral("ParentGuid"), parentGuid)
        && looper.Visit(QStringLiteral("Title"), title)
        && looper.Visit(QStringLiteral("SortIndex"), sortIndex);
}

CatalogTreeItem *CatalogTreeItem::GetParent() const
{
    return m_parent;
}

const QList<CatalogTreeItem *> &CatalogTreeItem::GetChildren() const
{
    return m_children;
}

// Takes ownership but does not detach the item from an earlier parent; call TakeChild there first,
// or two parents will delete it. parentGuid is left as it is.
CatalogTreeItem *CatalogTreeItem::AddChild(CatalogTreeItem *item)
{
    m_children.append(item);
    item->m_parent = this;
    return item;
}

// Hands ownership back to the caller; an item that is not a direct child gives null and stays
// untouched, which also makes RemoveChild do nothing for it.
CatalogTreeItem *CatalogTreeItem::TakeChild(CatalogTreeItem *item)
{
    if (!m_children.removeOne(item))
        return nullptr;
    item->m_parent = nullptr;
    return item;
}

void CatalogTreeItem::RemoveChild(CatalogTreeItem *item)
{
    delete TakeChild(item);
}

void CatalogTreeItem::DeleteChildren()
{
    // The list is emptied before the children are deleted, so it never shows one that is already
    // gone.
    const QList<CatalogTreeItem *> children = std::move(m_children);
    m_children.clear();
    qDeleteAll(children);
}

bool CatalogTreeItem::HasNoChildren() const
{
    return m_children.isEmpty();
}

// Null means not loaded yet, which differs from a loaded folder without files.
QList<DBFile *> *CatalogTreeItem::GetFiles() const
{
    return m_files.get();
}

bool CatalogTreeItem::IsFilesLoaded() const
{
    return m_files != nullptr;
}

// The first file appended also makes the folder count as loaded.
DBFile *CatalogTreeItem::AppendFile(DBFile *file)
{
    if (!m_files)
        m_files = std::make_unique<QList<DBFile *>>();
    m_files->append(file);
    return file;
}

// The previous files are deleted, so the new list must not contain any of them.
void CatalogTreeItem::SetFiles(const QList<DBFile *> &files)
{
    auto replaced = std::make_unique<QList<DBFile *>>(files);
    std::swap(m_files, replaced);
    if (replaced)
        qDeleteAll(*replaced);
}

// On true the pointer is dead; on false the file was not listed here and remains the caller's.
bool CatalogTreeItem::RemoveFile(DBFile *file)
{
    if (!m_files || !m_files->removeOne(file))
        return false;
    delete file;
    return true;
}

} // namespace file_browser
