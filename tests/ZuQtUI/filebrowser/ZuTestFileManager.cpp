/*
 * Answers the file browser from public fields that a test sets, and logs several of its requests
 * as text lines in calls. Lookups by id or path go through the inherited tree. The two disk
 * overrides fail on demand, before the base class is reached.
 */
#include "ZuTestFileManager.h"

#include <QFileInfo>

using zufile_browser::FileItem;
using zufile_browser::TreeNode;
using zufile_browser::ZuQuickCmd;

namespace zutest {

namespace {

// Ids 3 and 5 give "3,5"; an empty list gives an empty string.
QString idList(const QList<unsigned long> &ids)
{
    QStringList texts;
    for (unsigned long id : ids)
        texts << QString::number(id);
    return texts.join(',');
}

} // namespace

ZuTestFileManager::ZuTestFileManager(const QString &path)
    : ZuADiskFileManager(path)
{
}

void ZuTestFileManager::SetFileLocked(const QUuid &id, bool lock)
{
    calls << QString("lock %1 %2").arg(id.toString(), lock ? "on" : "off");
}

QString ZuTestFileManager::GetFileTipsText(long fileId)
{
    const FileItem *record = FindFileItem(static_cast<unsigned long>(fileId));
    if (!record)
        return QString();
    // The preset text comes after the record check, so an unknown id still gets an empty tip.
    if (!tipsText.isEmpty())
        return tipsText;
    const QString path = GetDiskPath() + '/' + s_GetRelativePath(record->GetParentTreeItem(), record->GetTitle());
    // The size is read from disk on each call and is 0 when the file does not exist.
    return QString("%1\nsize %2").arg(record->GetTitle()).arg(QFileInfo(path).size());
}

bool ZuTestFileManager::IsCanReplaceFile(unsigned long fileId)
{
    const FileItem *record = FindFileItem(fileId);
    // An unknown id counts as not replaceable.
    return record && !refusedReplacements.contains(record->GetTitle());
}

QList<ZuQuickCmd> ZuTestFileManager::GetGroupCmds(const QList<unsigned long> &fileIds)
{
    if (fileIds.isEmpty())
        return {};
    return {ZuQuickCmd(7, QStringLiteral("打包"))};
}

QList<ZuQuickCmd> ZuTestFileManager::GetFileCmds(unsigned long)
{
    return rowCmds;
}

void ZuTestFileManager::OnGroupCmdClicked(const QList<unsigned long> &fileIds, QObject *cmd)
{
    // The button arrives as a QObject, so its name is read as a property; a line looks like "group
    // 打包 [3,5]".
    calls << QString("group %1 [%2]").arg(cmd->property("name").toString(), idList(fileIds));
}

bool ZuTestFileManager::OnFileCmdClicked(unsigned long fileId, const ZuQuickCmd &cmd)
{
    calls << QString("row %1 %2").arg(cmd.getName()).arg(fileId);
    return refreshAfterRowCmd;
}

void ZuTestFileManager::OnCmdClicked(QObject *cmd)
{
    calls << QString("toolbar %1").arg(cmd->property("name").toString());
}

unsigned long ZuTestFileManager::FileId(const QString &relativePath) const
{
    const FileItem *record = FindFileByRelativePath(relativePath);
    return record ? record->GetID() : 0;
}

// Walks down from the root one title at a time: "a/b" looks for a under the root, then b under a.
// Empty parts are skipped, so "a//b/" finds the same folder.
unsigned long ZuTestFileManager::FolderId(const QString &relativePath)
{
    TreeNode *node = &GetRootItem();
    if (relativePath.isEmpty())
        return node->GetID();
    for (const QString &part : relativePath.split('/', Qt::SkipEmptyParts)) {
        TreeNode *next = nullptr;
        for (int i = 0; i < node->getItemCount() && !next; ++i) {
            if (node->getItemByIndex(i)->GetTitle() == part)
                next = node->getItemByIndex(i);
        }
        if (!next)
            return 0;
        node = next;
    }
    return node->GetID();
}

bool ZuTestFileManager::RenameDiskFile(const QString &from, const QString &to)
{
    // With failRenames set the base class is not called, so this step leaves the disk as it was.
    return !failRenames && ZuADiskFileManager::RenameDiskFile(from, to);
}

bool ZuTestFileManager::RemoveDiskFile(const QString &path)
{
    // Compared as exact text, so failRemovals must spell the path just as the caller does.
    return !failRemovals.contains(path) && ZuADiskFileManager::RemoveDiskFile(path);
}

} // namespace zutest
