/*
 * Resolves ids to nodes or records by searching from m_root and builds each disk path from the
 * titles up the parent chain. An operation checks the id and the name, takes the disk step and
 * then changes the tree, so a refused disk step leaves the tree as it was. The views are filled
 * from the tree and not from a new folder listing, so changes made outside this class show after
 * the next BuildTreeByDisk. That call deletes the records; pointers to them must not be kept
 * across it.
 */
#include "ZuADiskFileManager.h"

#include "FileMD5.h"
#include "ZuIUiFileFiller.h"
#include "ZuIUiTreeFiller.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <functional>

namespace zufile_browser {

namespace {

// Writes the content of source over target through a file beside it that takes the target's
// place only when it is complete: a failure leaves the target as it was.
bool copyOver(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    // Copies in blocks of 65536 bytes: a file of 150000 bytes takes blocks of 65536, 65536 and
    // 18928, then an empty one ends the loop.
    while (!(block = in.read(1 << 16)).isEmpty()) {
        if (out.write(block) != block.size()) {
            out.cancelWriting();
            return false;
        }
    }
    // An empty block ends the loop after a read error as well as at the end of the file. Without
    // this check a truncated copy would replace the target.
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    // The target changes here and not before; false means the finished copy could not be put in
    // its place.
    return out.commit();
}

} // namespace

ZuADiskFileManager::ZuADiskFileManager(const QString &path)
    : m_path(QDir::cleanPath(path))
{
}

ZuADiskFileManager::~ZuADiskFileManager() = default;

void ZuADiskFileManager::Initialize()
{
    BuildTreeByDisk();
}

QString ZuADiskFileManager::GetDiskPath()
{
    return m_path;
}

void ZuADiskFileManager::SetPath(const QString &path)
{
    // Paths of records already in the tree are built on the new root at once, while the tree still
    // mirrors the old one, so BuildTreeByDisk has to run before the next operation.
    m_path = QDir::cleanPath(path);
}

void ZuADiskFileManager::SetIgnoredRuleRegexpList(const QList<QString> &rules)
{
    m_ignoreRules.clear();
    // Anchoring makes a rule cover the whole relative path: "tmp" leaves out "tmp" in the root,
    // but neither "tmp2" nor "a/tmp".
    for (const QString &rule : rules)
        m_ignoreRules.append(QRegularExpression(QRegularExpression::anchoredPattern(rule)));
}

QString ZuADiskFileManager::s_GetFileNameFromPath(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString ZuADiskFileManager::s_GetRelativePath(const TreeNode *node, const QString &name)
{
    if (!node || !node->getParent())
        return name;
    // The name grows leftwards on the way up: "b.txt" in folder x of folder y becomes "x/b.txt",
    // then "y/x/b.txt". The root ends the recursion, so its title "." does not enter the path.
    return s_GetRelativePath(node->getParent(), node->GetTitle() + QLatin1Char('/') + name);
}

QString ZuADiskFileManager::_GetAbsoluteFilePath(const QString &relativePath)
{
    if (relativePath.isEmpty())
        return GetDiskPath();
    return GetDiskPath() + QLatin1Char('/') + relativePath;
}

QString ZuADiskFileManager::AbsolutePath(const TreeNode *node, const QString &name)
{
    return _GetAbsoluteFilePath(s_GetRelativePath(node, name));
}

bool ZuADiskFileManager::_IsIgnoredFile(const QString &relativePath) const
{
    for (const QRegularExpression &rule : m_ignoreRules) {
        if (rule.match(relativePath).hasMatch())
            return true;
    }
    return false;
}

bool ZuADiskFileManager::IsSafeName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool ZuADiskFileManager::IsTaken(const QString &path, const TreeNode *node, const QString &name)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a link without a target, so links are asked for
    // separately. The rows are checked too, since the tree may still hold a name that has gone
    // from the disk.
    if (info.exists() || info.isSymLink() || node->GetFileItemByTitle(name))
        return true;
    for (int i = 0; i < node->getItemCount(); ++i) {
        if (node->getItemByIndex(i)->GetTitle() == name)
            return true;
    }
    return false;
}

// --- the tree ---------------------------------------------------------------------------------

void ZuADiskFileManager::BuildTreeByDisk()
{
    m_root.clearAll();
    // The records are held apart from the child nodes; left in place, the root's files would be
    // listed twice after a rebuild. m_root itself stays the same object and keeps its id.
    m_root.ClearFileItems();
    _BuildTreeByDisk(GetDiskPath(), &m_root);
}

void ZuADiskFileManager::_BuildTreeByDisk(const QString &folderPath, TreeNode *node)
{
    const QString top = QFileInfo(folderPath).canonicalFilePath();
    // The starting folder counts as scanned, so a link that leads back to it is not entered.
    QSet<QString> scanned{top};
    Scan(folderPath, node, top, scanned);
}

void ZuADiskFileManager::Scan(const QString &folderPath, TreeNode *node, const QString &top,
                              QSet<QString> &scanned)
{
    const QDir dir(folderPath);
    // Without QDir::Hidden in the filter, hidden files get no record; the folder listing below
    // leaves out hidden folders in the same way.
    const auto files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &file : files) {
        if (!_IsIgnoredFile(s_GetRelativePath(node, file.fileName())))
            node->AddFileItem(new FileItem(file.fileName()));
    }
    const auto folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &folder : folders) {
        if (_IsIgnoredFile(s_GetRelativePath(node, folder.fileName())))
            continue;
        // Each folder is scanned once, so links that loop end. A link to a folder inside the
        // scanned folder is left out: that folder shows in its own place.
        const QString canonical = folder.canonicalFilePath();
        // The canonical path is empty when it cannot be resolved. With top "/data", a link to
        // "/data/z" is skipped even though z may come later, while a link to "/other/x" is
        // followed once. The added slash keeps "/database" from counting as inside "/data".
        if (canonical.isEmpty() || scanned.contains(canonical)
            || (folder.isSymLink() && canonical.startsWith(top + QLatin1Char('/'))))
            continue;
        scanned.insert(canonical);
        // The child is attached before its scan because s_GetRelativePath walks the parent links;
        // a detached node would pass for the root and the ignore rules would see shortened paths.
        TreeNode *child = node->AddChild(new TreeNode(folder.fileName()));
        Scan(folderPath + QLatin1Char('/') + folder.fileName(), child, top, scanned);
    }
}

TreeNode *ZuADiskFileManager::FindTreeItem(unsigned long id)
{
    // Zero stands for no folder; the widget passes it when nothing is selected.
    if (id == 0)
        return nullptr;
    if (id == m_root.GetID())
        return &m_root;
    return m_root.findItemByData(static_cast<long>(id));
}

FileItem *ZuADiskFileManager::FindFileItem(unsigned long id)
{
    if (id == 0)
        return nullptr;
    // Walks the tree with a list of nodes still to visit instead of recursion. A lookup may touch
    // the whole tree, so its cost grows with the number of records.
    QList<TreeNode *> pending{&m_root};
    while (!pending.isEmpty()) {
        TreeNode *node = pending.takeLast();
        for (FileItem *record : node->GetFileItemList()) {
            if (record->GetID() == id)
                return record;
        }
        for (int i = 0; i < node->getItemCount(); ++i)
            pending.append(node->getItemByIndex(i));
    }
    return nullptr;
}

FileItem *ZuADiskFileManager::FindFileByRelativePath(const QString &relativePath) const
{
    return _FindFileByRelativePath(&m_root, relativePath);
}

FileItem *ZuADiskFileManager::_FindFileByRelativePath(const TreeNode *node, const QString &relativePath) const
{
    if (!node)
        return nullptr;
    // The folder's own records come before those of its subfolders. Where "A.txt" and "a.txt" lie
    // side by side, the one stored first is returned.
    for (FileItem *record : node->GetFileItemList()) {
        if (s_GetRelativePath(node, record->GetTitle()).compare(relativePath, Qt::CaseInsensitive) == 0)
            return record;
    }
    for (int i = 0; i < node->getItemCount(); ++i) {
        if (FileItem *found = _FindFileByRelativePath(node->getItemByIndex(i), relativePath))
            return found;
    }
    return nullptr;
}

QList<FileItem *> ZuADiskFileManager::SortTreeItemFiles(TreeNode *node)
{
    // The list is returned by value, so an override can reorder it without changing the stored
    // order.
    return node ? node->GetFileItemList() : QList<FileItem *>();
}

bool ZuADiskFileManager::_IsFileHasWarnning(unsigned long) const
{
    return false;
}

// --- filling the views ------------------------------------------------------------------------

void ZuADiskFileManager::FillTreeModel(ZuIUiTreeFiller &filler)
{
    // A std::function, so that the lambda can call itself. The handle returned for a row is passed
    // on as the parent of its children, hence a row is filled before the folders below it.
    std::function<void(TreeNode *, void *)> fillChildren = [&](TreeNode *node, void *handle) {
        for (int i = 0; i < node->getItemCount(); ++i) {
            TreeNode *child = node->getItemByIndex(i);
            fillChildren(child, filler.FillTreeRow(handle, child->GetTitle(), child->GetID(), 0));
        }
    };
    fillChildren(&m_root, filler.FillTreeRow(nullptr, QStringLiteral("文件根目录"), m_root.GetID(), 0));
}

void ZuADiskFileManager::FillFileView(unsigned long treeId, ZuIUiFileFiller &filler)
{
    TreeNode *node = FindTreeItem(treeId);
    if (!node)
        return;
    for (int i = 0; i < node->getItemCount(); ++i) {
        const TreeNode *child = node->getItemByIndex(i);
        filler.FillFolderRow(child->GetTitle(), child->GetID());
    }
    // Goes through the virtual SortTreeItemFiles, so a subclass decides the row order here without
    // touching the tree.
    const QList<FileItem *> records = SortTreeItemFiles(node);
    for (const FileItem *record : records)
        FillFileRow(filler, record, _IsFileHasWarnning(record->GetID()));
}

void ZuADiskFileManager::FillFileRow(ZuIUiFileFiller &filler, const FileItem *record, bool isWarning)
{
    // Every dot but the last belongs to the name: "report.v2.txt" is report.v2 with txt.
    const QFileInfo info(AbsolutePath(record->GetParentTreeItem(), record->GetTitle()));
    filler.FillFileRow(info.absoluteFilePath(), info.completeBaseName(), info.suffix(), GetFileCmds(record->GetID()),
                       record->GetID(), ZuFileFillStatus(isWarning, true, false, 0, 0));
}

// --- files ------------------------------------------------------------------------------------

bool ZuADiskFileManager::InsertFile(unsigned long treeId, const QString &srcPath, ZuIUiFileFiller *filler)
{
    TreeNode *node = FindTreeItem(treeId);
    const QString name = s_GetFileNameFromPath(srcPath);
    if (!node || !IsSafeName(name))
        return false;
    const QString destination = AbsolutePath(node, name);
    // QFile::copy refuses an existing target as well; IsTaken also covers a name that is held by a
    // row alone.
    if (IsTaken(destination, node, name) || !QFile::copy(srcPath, destination))
        return false;
    // The record goes to the end of the folder's list and takes its place in name order at the
    // next rebuild.
    const FileItem *record = node->AddFileItem(new FileItem(name));
    if (filler)
        FillFileRow(*filler, record, true);
    return true;
}

bool ZuADiskFileManager::ReplaceFile(unsigned long fileId, const QString &srcPath, ZuIUiFileFiller *filler)
{
    const FileItem *record = FindFileItem(fileId);
    if (!record)
        return false;
    const QString destination = AbsolutePath(record->GetParentTreeItem(), record->GetTitle());
    // Equal digests also stop the case where srcPath is the file itself, before it would be copied
    // onto itself.
    if (FileMD5(destination).GetMD5Str() == FileMD5(srcPath).GetMD5Str())
        return false;
    // Only the content changes: the record keeps its title and id, so rows that refer to it stay
    // valid.
    if (!copyOver(srcPath, destination))
        return false;
    if (filler)
        FillFileRow(*filler, record, true);
    return true;
}

bool ZuADiskFileManager::DeleteFile(unsigned long treeId, unsigned long fileId)
{
    const FileItem *record = FindFileItem(fileId);
    // A call from a view of another folder is refused here, before the disk is touched.
    if (!record || record->GetParentTreeItem()->GetID() != treeId)
        return false;
    TreeNode *node = record->GetParentTreeItem();
    const QString path = AbsolutePath(node, record->GetTitle());
    // A failed removal counts as failure while something still lies at the path. With nothing
    // there, the record is dropped and the call succeeds.
    if (!RemoveDiskFile(path)) {
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink())
            return false;
        // Gone already: the tree follows the disk.
    }
    // Deletes the record, which is why its folder and path were taken from it beforehand.
    return node->RemoveFileItem(record);
}

bool ZuADiskFileManager::RenameFile(unsigned long fileId, const QString &name)
{
    FileItem *record = FindFileItem(fileId);
    if (!record || !IsSafeName(name))
        return false;
    const TreeNode *node = record->GetParentTreeItem();
    const QString target = AbsolutePath(node, name);
    // The file's present name is refused too, because its own row already has it. The same goes
    // for a change of case alone where the file system treats both spellings as one file.
    if (IsTaken(target, node, name) || !RenameDiskFile(AbsolutePath(node, record->GetTitle()), target))
        return false;
    record->SetTitle(name);
    return true;
}

bool ZuADiskFileManager::MoveFile(unsigned long fromTreeId, unsigned long toTreeId, unsigned long fileId)
{
    const FileItem *record = FindFileItem(fileId);
    TreeNode *to = FindTreeItem(toTreeId);
    if (!record || !to || record->GetParentTreeItem()->GetID() != fromTreeId)
        return false;
    TreeNode *from = record->GetParentTreeItem();
    const QString name = record->GetTitle();
    const QString source = AbsolutePath(from, name);
    const QString target = AbsolutePath(to, name);
    // Also refuses a move within one folder, since the file's own row has the name there.
    if (IsTaken(target, to, name))
        return false;
    if (!RenameDiskFile(source, target)) {
        // Another device: copy, then remove the source; when that fails, take the copy back.
        if (!QFile::copy(source, target))
            return false;
        if (!RemoveDiskFile(source)) {
            if (!RemoveDiskFile(target))
                to->AddFileItem(new FileItem(name)); // the disk now holds both: so does the tree
            return false;
        }
    }
    to->AddFileItem(new FileItem(name));
    // Deletes the old record; record must not be used after this. The name was copied out of it
    // earlier.
    from->RemoveFileItem(record);
    return true;
}

bool ZuADiskFileManager::OpenFile(unsigned long fileId)
{
    const FileItem *record = FindFileItem(fileId);
    if (!record)
        return false;
    // fromLocalFile keeps characters such as "#" and "?" as part of the path instead of reading
    // them as parts of a URL. True means that the desktop took the request, not that a program has
    // shown the file.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(AbsolutePath(record->GetParentTreeItem(), record->GetTitle())));
}

bool ZuADiskFileManager::RenameDiskFile(const QString &from, const QString &to)
{
    // QFile::rename does not overwrite: it fails when the target exists, even if the file appeared
    // after the IsTaken check.
    return QFile::rename(from, to);
}

bool ZuADiskFileManager::RemoveDiskFile(const QString &path)
{
    return QFile::remove(path);
}

// --- folders ----------------------------------------------------------------------------------

bool ZuADiskFileManager::InsertTreeItem(unsigned long parentId, const QString &name)
{
    TreeNode *parent = FindTreeItem(parentId);
    if (!parent || !IsSafeName(name))
        return false;
    const QString path = AbsolutePath(parent, name);
    // mkdir creates one level, so the parent folder must still exist on disk.
    if (IsTaken(path, parent, name) || !QDir().mkdir(path))
        return false;
    parent->AddChild(new TreeNode(name));
    return true;
}

bool ZuADiskFileManager::DeleteTreeItem(unsigned long id)
{
    TreeNode *node = FindTreeItem(id);
    // The root has no parent node and is refused; its place on disk comes from m_path and not from
    // a title.
    if (!node || !node->getParent())
        return false;
    TreeNode *parent = node->getParent();
    // rmdir fails on a folder with content. That includes hidden and ignored files, so a folder
    // that looks empty in the view can still be refused.
    if (!QDir().rmdir(AbsolutePath(parent, node->GetTitle())))
        return false;
    parent->removeItem(parent->getChildItemIndex(node));
    return true;
}

bool ZuADiskFileManager::RenameTreeItem(unsigned long id, const QString &name)
{
    TreeNode *node = FindTreeItem(id);
    if (!node || !node->getParent() || !IsSafeName(name))
        return false;
    const TreeNode *parent = node->getParent();
    const QString target = AbsolutePath(parent, name);
    if (IsTaken(target, parent, name) || !QDir().rename(AbsolutePath(parent, node->GetTitle()), target))
        return false;
    // Paths are built from titles when needed, so this one change moves the whole subtree with it;
    // the records below need no update and the ids stay.
    node->SetTitle(name);
    return true;
}

} // namespace zufile_browser
