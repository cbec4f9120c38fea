#pragma once

#include "ZuADiskFileManager.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>

namespace zutest {

// A disk file manager with the policy a test sets: whether files may be added and which may be
// replaced, the buttons, tips and status text, the transfers; it records what the widget asks of
// it, and can make the disk steps of renames and removes fail.
class ZuTestFileManager : public zufile_browser::ZuADiskFileManager
{
public:
    explicit ZuTestFileManager(const QString &path);

    void SetFileLocked(const QUuid &id, bool lock) override;
    void ReservedOperation1() override {}
    void ReservedOperation2() override {}
    void ReservedOperation3() override {}
    // "<name>\nsize <bytes>", or tipsText when set; empty for an id that is not a live file.
    QString GetFileTipsText(long fileId) override;
    QString GetStatusText() override { return statusText; }
    bool IsCanAddFile() override { return canAdd; }
    // False for the titles in refusedReplacements.
    bool IsCanReplaceFile(unsigned long fileId) override;
    QMap<QString, zufile_browser::ZuFileFillSize> GetTransferStates() override { return transfers; }
    void StopThreads() override
    {
        ++stopCount;
        if (onStop)
            onStop();
    }
    void SetTransferListener(zufile_browser::ZuIFileTransferListener *l) override { listener = l; }
    // One button "打包" for a selection with files.
    QList<zufile_browser::ZuQuickCmd> GetGroupCmds(const QList<unsigned long> &fileIds) override;
    QList<zufile_browser::ZuQuickCmd> GetFileCmds(unsigned long fileId) override;
    QList<zufile_browser::ZuQuickCmd> GetCmds() override { return toolbarCmds; }
    void OnGroupCmdClicked(const QList<unsigned long> &fileIds, QObject *cmd) override;
    bool OnFileCmdClicked(unsigned long fileId, const zufile_browser::ZuQuickCmd &cmd) override;
    void OnCmdClicked(QObject *cmd) override;

    // The live file of that path relative to the root; 0 when none.
    unsigned long FileId(const QString &relativePath) const;
    // The live folder of that path relative to the root ("" for the root); 0 when none.
    unsigned long FolderId(const QString &relativePath);

    bool canAdd = true;
    QSet<QString> refusedReplacements;
    QString tipsText;
    QString statusText = QStringLiteral("就绪");
    QMap<QString, zufile_browser::ZuFileFillSize> transfers;
    QList<zufile_browser::ZuQuickCmd> toolbarCmds;
    QList<zufile_browser::ZuQuickCmd> rowCmds;
    bool refreshAfterRowCmd = false;
    bool failRenames = false;
    QSet<QString> failRemovals; // absolute paths

    zufile_browser::ZuIFileTransferListener *listener = nullptr;
    int stopCount = 0;
    std::function<void()> onStop; // for tests whose widget deletes the manager
    QStringList calls;

protected:
    bool RenameDiskFile(const QString &from, const QString &to) override;
    bool RemoveDiskFile(const QString &path) override;
};

} // namespace zutest
