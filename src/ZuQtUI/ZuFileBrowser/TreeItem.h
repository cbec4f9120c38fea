#pragma once

#include "FileItem.h"
#include "ZuTreeItem.h"

#include <QList>
#include <QString>

namespace zufile_browser {

// The data of a folder node of the disk file manager's tree: the folder's name (title; "." for
// the root) and its file records, which it owns. It exists only as the data of a folder node,
// ZuTreeItem<TreeItem> (TreeNode), which adds the child folders. Its id (ZuFileItemId) is the
// item data of the folder's rows.
class ZUQTUI_EXPORT TreeItem
{
public:
    ~TreeItem();

    TreeItem(const TreeItem &) = delete;
    TreeItem &operator=(const TreeItem &) = delete;

    bool isDir() const { return true; }
    unsigned long GetID() const { return m_id; }
    long getItemData() const { return static_cast<long>(m_id); }

    void SetTitle(const QString &title) { m_title = title; }
    const QString &GetTitle() const { return m_title; }

    const QList<FileItem *> &GetFileItemList() const { return m_files; }
    // Appends the record, which this folder then owns, and makes this folder its parent; returns
    // it (null for a null record).
    FileItem *AddFileItem(FileItem *item);
    // The first record with exactly that title; null when none.
    FileItem *GetFileItemByTitle(const QString &title) const;
    // Deletes the first record with exactly that title; false when none.
    bool RemoveFileItemByTitle(const QString &title);
    // Deletes that record when this folder holds it; false when it does not.
    bool RemoveFileItem(const FileItem *item);
    void ClearFileItems();

protected:
    // Title ".".
    TreeItem();
    explicit TreeItem(const QString &title);

private:
    QString m_title;
    QList<FileItem *> m_files;
    const unsigned long m_id;
};

// A folder node: the folder's data, then the selected flag, the child folders (owned), the
// expanded flag and the parent node.
using TreeNode = ZuTreeItem<TreeItem>;

} // namespace zufile_browser
