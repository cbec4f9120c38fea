#pragma once

#include "dbfilecabinet_global.h"
#include "ZuFieldsObject.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>

namespace file_browser {

class DBFile;

// One folder, with its sub-folders and (once loaded) its files in memory. An item owns its
// children and files and destroys them with itself; it cannot be copied.
class DBFILECABINET_EXPORT CatalogTreeItem : public ZuFieldsObject
{
public:
    // A new random key, no parent key, empty title, SortIndex 0; not placed, files not loaded.
    CatalogTreeItem();
    CatalogTreeItem(const QUuid &keyGuid, const QUuid &parentGuid, const QString &title, int sortIndex);
    CatalogTreeItem(const CatalogTreeItem &) = delete;
    CatalogTreeItem &operator=(const CatalogTreeItem &) = delete;
    ~CatalogTreeItem() override;

    void LoopFields(FieldsLooper &looper) const override;

    // The item whose children hold this one; null for the root and an item not placed.
    CatalogTreeItem *GetParent() const;
    const QList<CatalogTreeItem *> &GetChildren() const;
    // Appends item, which this item then owns, and makes this item its parent; returns item.
    CatalogTreeItem *AddChild(CatalogTreeItem *item);
    // Takes the first occurrence of item out of the children without destroying it (its parent
    // becomes null) and returns it; null, with nothing changed, when it is no child.
    CatalogTreeItem *TakeChild(CatalogTreeItem *item);
    // TakeChild, then destroys item with its subtree.
    void RemoveChild(CatalogTreeItem *item);
    // Destroys every child with its subtree.
    void DeleteChildren();
    bool HasNoChildren() const;

    // The loaded files (owned by the item); null while they were never loaded or added, so that
    // a folder whose files were never loaded differs from one that has none.
    QList<DBFile *> *GetFiles() const;
    bool IsFilesLoaded() const;
    // Makes the file list on first use and appends file, which the item then owns; returns it.
    DBFile *AppendFile(DBFile *file);
    // Replaces the files (destroying the old ones) by files, which the item then owns; the files
    // count as loaded afterwards, also when there are none.
    void SetFiles(const QList<DBFile *> &files);
    // Takes file out of the loaded files and destroys it; false, with nothing changed, when it is
    // not one of them.
    bool RemoveFile(DBFile *file);

    QUuid keyGuid;
    // The parent folder's key; null for a top-level folder.
    QUuid parentGuid;
    QString title;
    // Position among the siblings.
    int sortIndex = 0;

private:
    CatalogTreeItem *m_parent = nullptr;
    QList<CatalogTreeItem *> m_children;
    std::unique_ptr<QList<DBFile *>> m_files;
};

} // namespace file_browser
