#pragma once

#include "TreeItem.h"
#include "ZuIFileManager.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>

namespace zufile_browser {

// A file manager over a folder on disk, half finished: it mirrors the folder's subtree as a tree
// of folder nodes with file records, fills the views from it and carries out the file and folder
// operations on disk; everything that is policy (buttons and what they do, tips, status text,
// transfers, locks, threads) is left to a subclass.
//
// Ids are those of the nodes and records (ZuFileItemId): an id whose item has gone is refused.
// No operation loses a user's file: names from callers must be plain names (no "/", "\\", "."
// or ".."), so every path stays inside the root; existing files are never overwritten except by
// ReplaceFile, which swaps the new content in only once it is fully written; an operation that
// fails leaves the disk and the tree as they were, or, where the disk cannot be put back, the
// tree as the disk now is. Each folder is scanned once, so links that loop end.
//
// GUI thread only.
class ZUQTUI_EXPORT ZuADiskFileManager : public ZuIFileManager
{
public:
    explicit ZuADiskFileManager(const QString &path);
    ~ZuADiskFileManager() override;

    ZuADiskFileManager(const ZuADiskFileManager &) = delete;
    ZuADiskFileManager &operator=(const ZuADiskFileManager &) = delete;

    // BuildTreeByDisk.
    void Initialize() override;
    // The root folder.
    QString GetDiskPath() override;
    // One top row "文件根目录" for the root, the folders below it, parents first; counts are 0.
    void FillTreeModel(ZuIUiTreeFiller &filler) override;
    // The folder's subfolders, then its files in SortTreeItemFiles order. Nothing for an id
    // that is not a live folder.
    void FillFileView(unsigned long treeId, ZuIUiFileFiller &filler) override;
    // Makes the subfolder name on disk and in the tree; false when something has that name.
    bool InsertTreeItem(unsigned long parentId, const QString &name) override;
    // Removes an empty folder (not the root).
    bool DeleteTreeItem(unsigned long id) override;
    bool RenameTreeItem(unsigned long id, const QString &name) override;
    // Copies the file in under its own name; false when that name is taken. The new row is
    // marked new.
    bool InsertFile(unsigned long treeId, const QString &srcPath, ZuIUiFileFiller *filler) override;
    // Writes the content of srcPath over the file; false when both are equal (by MD5) or the
    // copy fails, which leaves the file as it was.
    bool ReplaceFile(unsigned long fileId, const QString &srcPath, ZuIUiFileFiller *filler) override;
    // treeId must be the file's own folder.
    bool DeleteFile(unsigned long treeId, unsigned long fileId) override;
    bool RenameFile(unsigned long fileId, const QString &name) override;
    // fromTreeId must be the file's own folder; false when the target folder has that name. The
    // moved file gets a new id.
    bool MoveFile(unsigned long fromTreeId, unsigned long toTreeId, unsigned long fileId) override;
    bool OpenFile(unsigned long fileId) override;

    // Rebuilds the tree from disk; every id handed out before is gone.
    virtual void BuildTreeByDisk();
    // The order of a folder's files in the view: the stored order; empty for null.
    virtual QList<FileItem *> SortTreeItemFiles(TreeNode *node);

    // Takes effect at the next BuildTreeByDisk.
    void SetPath(const QString &path);
    const QString &GetPath() const { return m_path; }
    // Regular expressions; a file or folder whose path relative to the root matches one of them
    // as a whole is left out of the tree.
    void SetIgnoredRuleRegexpList(const QList<QString> &rules);
    // The first record whose relative path equals relativePath, without regard to case.
    FileItem *FindFileByRelativePath(const QString &relativePath) const;

    // The live folder node / file record with that id; null when there is none.
    TreeNode *FindTreeItem(unsigned long id);
    FileItem *FindFileItem(unsigned long id);
    TreeNode &GetRootItem() { return m_root; }

    static QString s_GetFileNameFromPath(const QString &path);
    // The path of name in the folder, relative to the root ("a/b.txt"; the bare name in the root;
    // a folder's own path with an empty name ends in "/").
    static QString s_GetRelativePath(const TreeNode *node, const QString &name);

protected:
    // Whether the file gets the "new" marker in FillFileView; false by default.
    virtual bool _IsFileHasWarnning(unsigned long fileId) const;
    // The disk steps of renames, moves and deletes of files, for subclasses that watch them.
    virtual bool RenameDiskFile(const QString &from, const QString &to);
    virtual bool RemoveDiskFile(const QString &path);

    // GetDiskPath() for an empty path, else GetDiskPath() + "/" + relativePath.
    QString _GetAbsoluteFilePath(const QString &relativePath);
    bool _IsIgnoredFile(const QString &relativePath) const;
    FileItem *_FindFileByRelativePath(const TreeNode *node, const QString &relativePath) const;
    // Adds what lies in folderPath under node: files in name order, then folders in name order,
    // each scanned at once.
    void _BuildTreeByDisk(const QString &folderPath, TreeNode *node);
    // A plain file or folder name: not empty, not "." or "..", without "/", "\\" or NUL.
    static bool IsSafeName(const QString &name);

private:
    void Scan(const QString &folderPath, TreeNode *node, const QString &top, QSet<QString> &scanned);
    QString AbsolutePath(const TreeNode *node, const QString &name);
    // Whether a file, folder or link of that path exists, or the folder has a row of that name.
    static bool IsTaken(const QString &path, const TreeNode *node, const QString &name);
    void FillFileRow(ZuIUiFileFiller &filler, const FileItem *record, bool isWarning);

    QString m_path;
    TreeNode m_root;
    QList<QRegularExpression> m_ignoreRules;
};

} // namespace zufile_browser
