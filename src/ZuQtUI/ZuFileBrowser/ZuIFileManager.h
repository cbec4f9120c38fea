#pragma once

#include "zuqtui_global.h"
#include "ZuFileFillSize.h"
#include "ZuQuickCmd.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

class QObject;

namespace zufile_browser {

class ZuIFileTransferListener;
class ZuIUiFileFiller;
class ZuIUiTreeFiller;

// Everything the file browser widget shows and does goes through a file manager: the folder tree,
// one folder's contents, the file operations, the buttons and what they do, tips, status text
// and transfers. Folders and files are named by ids that the manager hands to the fillers; the
// widget keeps them as the item data of its rows and passes them back unchanged. An id whose item
// has gone is refused (the operation returns false).
class ZUQTUI_EXPORT ZuIFileManager
{
public:
    virtual ~ZuIFileManager();

    // Called once by the widget before it fills its views.
    virtual void Initialize() = 0;
    virtual QString GetDiskPath() = 0;
    virtual void FillTreeModel(ZuIUiTreeFiller &filler) = 0;
    virtual void FillFileView(unsigned long treeId, ZuIUiFileFiller &filler) = 0;
    virtual bool InsertTreeItem(unsigned long parentId, const QString &name) = 0;
    virtual bool DeleteTreeItem(unsigned long id) = 0;
    virtual bool RenameTreeItem(unsigned long id, const QString &name) = 0;
    // Copies the file at srcPath into the folder; a filler, when given, gets the new row.
    virtual bool InsertFile(unsigned long treeId, const QString &srcPath, ZuIUiFileFiller *filler) = 0;
    // Overwrites the file with the content of srcPath; a filler, when given, gets its row.
    virtual bool ReplaceFile(unsigned long fileId, const QString &srcPath, ZuIUiFileFiller *filler) = 0;
    virtual bool DeleteFile(unsigned long treeId, unsigned long fileId) = 0;
    virtual bool RenameFile(unsigned long fileId, const QString &name) = 0;
    virtual bool MoveFile(unsigned long fromTreeId, unsigned long toTreeId, unsigned long fileId) = 0;
    // Opens the file with the desktop's application for its type.
    virtual bool OpenFile(unsigned long fileId) = 0;

    // Takes (true) or releases (false) a lock on the file with that id.
    virtual void SetFileLocked(const QUuid &id, bool lock) = 0;
    // Kept free for managers that need them; nothing in the library calls them.
    virtual void ReservedOperation1() = 0;
    virtual void ReservedOperation2() = 0;
    // The tool tip of a file; lines separated by "\n".
    virtual QString GetFileTipsText(long fileId) = 0;
    virtual QString GetStatusText() = 0;
    virtual bool IsCanAddFile() = 0;
    virtual bool IsCanReplaceFile(unsigned long fileId) = 0;
    // Kept free, as the two above.
    virtual void ReservedOperation3() = 0;
    // The running transfers by transfer id.
    virtual QMap<QString, ZuFileFillSize> GetTransferStates() = 0;
    // Stops the manager's worker threads; no listener call follows.
    virtual void StopThreads() = 0;
    // The listener to notify; it stays the caller's and outlives the manager's last call.
    virtual void SetTransferListener(ZuIFileTransferListener *listener) = 0;
    // The buttons for the selected files.
    virtual QList<ZuQuickCmd> GetGroupCmds(const QList<unsigned long> &fileIds) = 0;
    // The buttons of one file row.
    virtual QList<ZuQuickCmd> GetFileCmds(unsigned long fileId) = 0;
    // The toolbar buttons.
    virtual QList<ZuQuickCmd> GetCmds() = 0;
    // cmd is one of the widget's ZuQuickCmd objects.
    virtual void OnGroupCmdClicked(const QList<unsigned long> &fileIds, QObject *cmd) = 0;
    // True asks the widget to refresh the folder view.
    virtual bool OnFileCmdClicked(unsigned long fileId, const ZuQuickCmd &cmd) = 0;
    virtual void OnCmdClicked(QObject *cmd) = 0;

    // GetDiskPath() + "/" + relativePath.
    QString GetFileDiskPath(const QString &relativePath);
};

} // namespace zufile_browser
