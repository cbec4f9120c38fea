#pragma once

#include "zuqtbase_global.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// One folder of an archive laid out as a tree: its title (the folder's name in the archive; empty
// for the root), the source files stored in it and its sub-folders, which it owns.
class ZUQTBASE_EXPORT ZuZipFileTreeItem
{
    Q_DISABLE_COPY(ZuZipFileTreeItem)

public:
    // Does not add itself to the parent's children (AddChildItem does).
    explicit ZuZipFileTreeItem(const QString &title = QString(), ZuZipFileTreeItem *parent = nullptr);
    virtual ~ZuZipFileTreeItem();

    ZuZipFileTreeItem *GetParent() const { return m_parent; }
    void SetParent(ZuZipFileTreeItem *parent) { m_parent = parent; }
    const QString &GetTitle() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }
    const QList<ZuZipFileTreeItem *> &GetChildItems() const { return m_children; }
    int GetChildCount() const { return m_children.size(); }
    QStringList GetFiles() const { return m_files; }

    // The i-th sub-folder; null when i is not a valid index.
    ZuZipFileTreeItem *GetChildItemByIndex(int i) const;
    // Full path of a source file to store in this folder.
    void AddFile(const QString &path);
    // Takes item over as the last sub-folder and returns it; null is returned unchanged.
    ZuZipFileTreeItem *AddChildItem(ZuZipFileTreeItem *item);

    // The archive path of name inside item: the titles of item and its parents up to the first
    // untitled one, joined with "/".
    static QString s_GetRelativePath(const ZuZipFileTreeItem *item, const QString &name);

    // An untitled root holding every file that lies under basePath, in sub-folders that follow
    // its path below basePath. Paths are split at "/" and "\" alike and compared part by part
    // (folder names case-sensitively, except on Windows); a file not under basePath is appended
    // to outside instead.
    static std::unique_ptr<ZuZipFileTreeItem> s_CreateNewZuZipFileTree(const QStringList &files,
                                                                       const QString &basePath,
                                                                       QStringList &outside);

private:
    ZuZipFileTreeItem *m_parent;
    QList<ZuZipFileTreeItem *> m_children; // owned
    QStringList m_files;
    QString m_title;
};
