#pragma once

#include "zuqtui_global.h"
#include "ZuFileFillSize.h"
#include "ZuInitParam.h"
#include "ZuQuickCmd.h"
#include "ZuSC_OwnedList.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <memory>

class ZuDeclarativeView;
class ZuQuickFileCmdItem;
class ZuQuickTreeFileCmdModel;
class ZuQuickTreeItem_CmdFile;

namespace zufile_browser {

class FileTransferListener;
class ZuFileBrowserPrompts;
class ZuIFileManager;

// Shows the folders and files of a file manager in a QML page (FileBrowser.qml: a folder tree, a
// toolbar, the grid of the current folder, a status bar with the overall transfer progress). It
// adds files from a file dialog or by dropping them (through the manager, with a size limit and a
// report), deletes, opens and navigates, shows the manager's tool tips, and turns the manager's
// notifications, from any thread, into refreshes in its own thread, each burst into one.
//
// It owns the manager, the two models (the folder tree, single selection; the current folder's
// rows, multiple selection), the view and the listener it gives the manager. QML sees it as
// "ZU_FileGlobal", the models as "ZU_FileTreeModel" and "ZU_FileFolderModel".
class ZUQTUI_EXPORT ZuFileBrowserWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool canAddFile READ IsShowAddFile NOTIFY onSelectedChanged)
    Q_PROPERTY(bool canShowDel READ IsShowDel NOTIFY onSelectedChanged)
    Q_PROPERTY(QString statusStr READ GetStatusStr NOTIFY onStatusChanged)
    Q_PROPERTY(QString tips READ GetTips NOTIFY onTipsChanged)
    Q_PROPERTY(int tipsWidth READ GetTipsWidth NOTIFY onTipsChanged)
    Q_PROPERTY(int tipsHeight READ GetTipsHeight NOTIFY onTipsChanged)
    Q_PROPERTY(int treeWidth READ GetTreeWidth NOTIFY onTreeWidthChanged)
    Q_PROPERTY(bool canShowProcess READ IsShowProcess NOTIFY onProcessChanged)
    Q_PROPERTY(double process READ GetProcess NOTIFY onProcessChanged)
    Q_PROPERTY(QList<QObject *> btns READ getBtns NOTIFY onBtnsChanged)
    Q_PROPERTY(QList<QObject *> groupBtns READ getGroupBtns NOTIFY onSelectedChanged)

public:
    // Takes the manager over, loads the page and fills it from the manager.
    ZuFileBrowserWidget(const ZuInitParam &param, ZuIFileManager *manager, QWidget *parent = nullptr,
                        Qt::WindowFlags flags = {});
    // Stops the manager's threads (StopThreads may thus be called twice), then deletes the view,
    // the models, the manager and the listener.
    ~ZuFileBrowserWidget() override;

    // Publishes the view as "ZU_QuickWidget" and loads the QML file at the local path, or the
    // library's page for an empty path.
    void LoadFile(const QString &path);
    // Rebuilds the folder tree from the manager, selects its top row and so fills the grid.
    bool RefreshTree();
    // Asks for a refresh of the grid.
    void OnFileTreeUpdated();
    // The manager's StopThreads.
    void CloseThreads();

    QString GetStatusStr() const { return m_statusStr; }
    void SetStatusStr(const QString &status);
    // The manager's status text.
    void ResetStatusStr();
    bool IsShowAddFile() const;
    bool IsShowDel() const { return m_canShowDel; }
    int GetTreeWidth() const { return m_treeWidth; }
    ZuDeclarativeView *GetDeclarativeView() const { return m_view; }
    QList<QObject *> getBtns() const { return m_cmds.objects(); }
    QList<QObject *> getGroupBtns() const { return m_groupCmds.objects(); }
    // Whether a transfer runs; the share of all running transfers that is done.
    bool IsShowProcess() const { return !m_transfers.isEmpty(); }
    double GetProcess() const;
    // The manager's tips of the file under the mouse, and the size of their box: 16 pixels per
    // character of the longest line, 16 per line plus two lines. Empty and 0 without a file.
    QString GetTips() const;
    int GetTipsWidth() const;
    int GetTipsHeight() const;

    ZuIFileManager *GetManager() const { return m_manager.get(); }
    ZuQuickTreeFileCmdModel *GetTreeModel() const { return m_treeModel.get(); }
    ZuQuickTreeFileCmdModel *GetFolderModel() const { return m_folderModel.get(); }
    // Replaces the dialogs (tests and hosts that answer for the user).
    void SetPrompts(std::unique_ptr<ZuFileBrowserPrompts> prompts);
    // The wait of the debounced refreshes, 300 ms by default.
    void SetRefreshDelay(int ms) { m_refreshDelay = ms; }

    // "1023B", "1.50KB", "1.00M", "5.00G".
    static QString FormatFileSize(qint64 bytes);

    // The file under the mouse (its item data); 0 for none or a folder.
    Q_INVOKABLE void setCurrentFileID(qlonglong fileDataID) { m_currentFileId = fileDataID; }
    Q_INVOKABLE void onBtnClicked(QObject *pCmd);
    Q_INVOKABLE void onGroupBtnClicked(QObject *pCmd);
    Q_INVOKABLE void onAddFileClicked();

signals:
    void onSelectedChanged();
    void onStatusChanged();
    void onTipsChanged();
    void onTreeWidthChanged();
    void onProcessChanged();
    void onBtnsChanged();

public slots:
    void OnFileTransfer(long dataId, QString id, qlonglong fileSize, qlonglong transSize);
    void OnStatusBarChanged();
    void OnTreeWarningCountChanged(long treeId, long count);
    void OnFileChanged(long dataId);
    void OnFileAdded(long treeId, long dataId);
    void OnFileDeleted(long treeId, long dataId);
    void OnZuTimerOut(QString timerIndex);
    void BtnClicked(ZuQuickTreeItem_CmdFile *pItem, zufile_browser::ZuQuickCmd cmd);

protected slots:
    void _ResetTips();
    // Fills the grid with the current tree row's folder.
    void _OnFileTreeUpdated();
    void _OnFolderClicked(ZuQuickTreeItem_CmdFile *row);
    void _OnFileClicked(ZuQuickTreeItem_CmdFile *row);
    void _OnFileDelClicked(ZuQuickTreeItem_CmdFile *row);
    void _OnFileSelectChanged();

protected:
    // Ctrl+A selects every row of the grid; Escape clears its selection.
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    // Adds the dropped local files to the current folder.
    void dropEvent(QDropEvent *event) override;

private:
    // The grid row, while it is one; null for a row that has left the grid (a late click).
    ZuQuickFileCmdItem *ShownRow(ZuQuickTreeItem_CmdFile *row) const;
    unsigned long CurrentFolderId() const;
    void RequestRefresh(const QString &key);
    bool __CheckAdd();
    // Copies the files in, replacing same-named files where the manager allows, with a report;
    // true when at least one file went in.
    bool __AddFiles(const QStringList &paths);
    void __DelFiles(const QList<ZuQuickFileCmdItem *> &rows);
    static void SetCmds(ZuSC_OwnedList<ZuQuickCmd> &list, const QList<ZuQuickCmd> &values);

    long m_currentFileId = 0;
    QString m_statusStr;
    bool m_canShowDel = false;
    std::unique_ptr<ZuIFileManager> m_manager;
    std::unique_ptr<ZuQuickTreeFileCmdModel> m_treeModel;
    std::unique_ptr<ZuQuickTreeFileCmdModel> m_folderModel;
    int m_treeWidth = 0;
    qint64 m_maxFileSize = 0;
    QMap<QString, ZuFileFillSize> m_transfers;
    ZuDeclarativeView *m_view = nullptr; // a child widget
    ZuSC_OwnedList<ZuQuickCmd> m_cmds;
    ZuSC_OwnedList<ZuQuickCmd> m_groupCmds;
    std::unique_ptr<FileTransferListener> m_listener;
    std::unique_ptr<ZuFileBrowserPrompts> m_prompts;
    int m_refreshDelay = 300;
};

} // namespace zufile_browser
