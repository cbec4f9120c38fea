/*
 * Makes small folder trees from text entries, and lists a folder on disk or the manager's tree as
 * relative paths. Both listings are sorted because neither walk promises an order, which lets a
 * test compare them directly.
 */
#include "ZuTestFolder.h"

#include "ZuADiskFileManager.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using zufile_browser::TreeNode;
using zufile_browser::ZuADiskFileManager;

namespace zutest {

bool WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A short write counts as failure; existing content is replaced.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool MakeFolderTree(const QString &root, const QStringList &entries)
{
    for (const QString &entry : entries) {
        if (entry.endsWith('/')) {
            if (!QDir(root).mkpath(entry))
                return false;
            continue;
        }
        // Only the first "=" separates: "a.txt=x=y" puts "x=y" into a.txt. Without one, the
        // content is the whole entry, so "a/b.txt" holds "a/b.txt".
        const QString name = entry.section('=', 0, 0);
        const QByteArray content = entry.contains('=') ? entry.section('=', 1).toUtf8() : name.toUtf8();
        const QString path = root + '/' + name;
        // Parent folders are made here, so a file needs no folder entry before it.
        if (!QDir().mkpath(QFileInfo(path).path()) || !WriteFile(path, content))
            return false;
    }
    return true;
}

QStringList DiskListing(const QString &root)
{
    QStringList listing;
    const QDir base(root);
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = base.relativeFilePath(it.filePath());
        // isDir follows links, so a link to a folder is tested for separately and listed without
        // the slash.
        listing << (it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? relative + '/' : relative);
    }
    listing.sort();
    return listing;
}

QStringList TreeListing(ZuADiskFileManager &manager)
{
    QStringList listing;
    QList<TreeNode *> pending{&manager.GetRootItem()};
    while (!pending.isEmpty()) {
        // Each folder is listed when its parent is visited, so the root itself does not appear.
        const TreeNode *node = pending.takeLast();
        for (const auto *record : node->GetFileItemList())
            listing << ZuADiskFileManager::s_GetRelativePath(node, record->GetTitle());
        for (int i = 0; i < node->getItemCount(); ++i) {
            TreeNode *child = const_cast<TreeNode *>(node)->getItemByIndex(i);
            listing << ZuADiskFileManager::s_GetRelativePath(child, QString());
            pending.append(child);
        }
    }
    listing.sort();
    return listing;
}

} // namespace zutest
