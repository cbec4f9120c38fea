#pragma once

#include "zuqtui_global.h"

#include <QString>

template <class T>
class ZuTreeItem;

namespace zufile_browser {

class TreeItem;

// A file of the disk file manager's tree: its name with extension (title), the folder node that
// holds it, and its id (ZuFileItemId), which the views keep as the item data of its row.
class ZUQTUI_EXPORT FileItem
{
public:
    FileItem();
    explicit FileItem(ZuTreeItem<TreeItem> *parent);
    explicit FileItem(const QString &title);

    FileItem(const FileItem &) = delete;
    FileItem &operator=(const FileItem &) = delete;

    void SetTitle(const QString &title) { m_title = title; }
    const QString &GetTitle() const { return m_title; }
    void SetParentTreeItem(ZuTreeItem<TreeItem> *parent) { m_parent = parent; }
    ZuTreeItem<TreeItem> *GetParentTreeItem() const { return m_parent; }
    unsigned long GetID() const { return m_id; }

private:
    QString m_title;
    ZuTreeItem<TreeItem> *m_parent = nullptr;
    const unsigned long m_id;
};

} // namespace zufile_browser
