#pragma once

#include "dbfilecabinet_global.h"
#include "InitParam.h"
#include "QWinQuickWidget.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSize>
#include <QString>
#include <QUuid>

#include <memory>

class IFileTransferListener;
class ZuQuickTreeFileModel;
class ZuQuickTreeItem_File;

namespace file_browser {

class CabinetPrompts;
class FileManagerDB;

// The cabinet as its host shows it: a widget inside one of the host's native windows that shows
// the scene "ZuSystem/FileBrowser.qml" (loaded from the working folder) over a reading or a
// writing file manager, which it builds from the start parameters and owns.
//
// QML sees the widget as "ZU_FileGlobal", the folder tree as "ZU_FileTreeModel" (single
// selection; its current item is the open folder) and the open folder's sub-folders and files as
// "ZU_FileFolderModel" (multiple selection). Rows keep the manager's handles (treeId for folders,
// dataId for files) as their item data. The user's clicks, drops and keys become manager
// operations; the manager's change notices, raised on its workers' threads, arrive here queued
// through one relay object living in this widget's thread. Bursts of notices become one refresh
// through the process-wide keyed timer (300 ms). What asks the web service (a return, the reading
// side's status text) runs on the manager's call thread; its outcome is shown when it comes, a
// failure included ("退回失败", "网络调用失败"), so the widget never waits for the service.
//
// The host builds the widget, lets the user work, calls CloseThreads and deletes the widget.
class DBFILECABINET_EXPORT DbFileCabinetWidget : public QWinQuickWidget
{
    Q_OBJECT
    Q_PROPERTY(bool canShowAllFileUpdate READ IsShowAllFileUpdate NOTIFY onSelectedChanged)
    Q_PROPERTY(bool canShowAllGoback READ IsShowAllGoback NOTIFY onSelectedChanged)
    Q_PROPERTY(bool canAddFile READ IsShowAddFile NOTIFY onSelectedChanged)
    Q_PROPERTY(bool canShowUpload READ IsShowUpload NOTIFY onSelectedChanged)
    Q_PROPERTY(bool canShowGoback READ IsShowGoback NOTIFY onSelectedChanged)
    Q_PROPERTY(bool canShowDel READ IsShowDel NOTIFY onSelectedChanged)
    Q_PROPERTY(QString statusStr READ GetStatusStr NOTIFY onStatusChanged)
    Q_PROPERTY(QString tips READ GetTips NOTIFY onTipsChanged)
    Q_PROPERTY(int tipsWidth READ GetTipsWidth NOTIFY onTipsChanged)
    Q_PROPERTY(int tipsHeight READ GetTipsHeight NOTIFY onTipsChanged)
    Q_PROPERTY(int treeWidth READ GetTreeWidth NOTIFY onTreeWidthChanged)
    Q_PROPERTY(bool canShowProcess READ IsShowProcess NOTIFY onProcessChanged)
    Q_PROPERTY(double process READ GetProcess NOTIFY onProcessChanged)

public:
    // Builds the file manager of the wanted side (its workers start at once), fills the folder
    // tree and loads the scene. parent is the host's native window (0: a window of its own);
    // parentObject, when given, deletes the widget when it goes.
    explicit DbFileCabinetWidget(const InitParam &param, WId parent = 0, QObject *parentObject = nullptr,
                                 Qt::WindowFlags flags = {});
    // Drops the scene, then deletes the models and the manager (which ends its workers when
    // CloseThreads was not called). Notices still queued for the widget are dropped.
    ~DbFileCabinetWidget() override;

    // Ends the manager's workers; the widget stays usable for what is cached.
    void CloseThreads();
    // The manager's Refresh (which does nothing).
    void RefreshFromDB();
    // Asks for a refill of the open folder's list (debounced).
    void OnFileTreeUpdated();

    QString GetStatusStr() const { return m_statusStr; }
    void SetStatusStr(const QString &status);
    // Asks for the manager's status text, which replaces the status line when it is there.
    void ResetStatusStr();

    // The folder menu's operations on a folder (its handle).
    void OnTreeAdded(qint64 treeId);
    void OnTreeDeleted(qint64 treeId);
    void OnTreeChanged(qint64 treeId);

    bool IsShowAllFileUpdate() const;
    bool IsShowAllGoback() const;
    bool IsShowAddFile() const;
    bool IsShowUpload() const { return m_showUpload; }
    bool IsShowGoback() const { return m_showGoback; }
    bool IsShowDel() const { return m_showDel; }
    int GetTreeWidth() const { return m_treeWidth; }
    // The manager's tips of the file under the mouse; empty without one.
    QString GetTips() const;
    // The tip box: 16 pixels per character of the longest line, 16 per line plus two lines; 0
    // without a file under the mouse.
    int GetTipsWidth() const;
    int GetTipsHeight() const;
    // The box for a tip text (lines split at "\n", empty lines kept).
    static QSize TipsBoxSize(const QString &tips);
    // Whether a transfer runs; all transfers' done bytes over 1 + their total bytes.
    bool IsShowProcess() const { return !m_progress.isEmpty(); }
    double GetProcess() const;

    // Replaces the dialogs, here and in the manager (tests and hosts that answer for the user).
    void SetPrompts(std::shared_ptr<CabinetPrompts> prompts);
    FileManagerDB *GetManager() const { return m_manager.get(); }
    ZuQuickTreeFileModel *GetFolderModel() const { return m_folderModel.get(); }
    ZuQuickTreeFileModel *GetFileModel() const { return m_fileModel.get(); }

    Q_INVOKABLE void onAddFileClicked();
    Q_INVOKABLE void onUploadFileClicked();
    Q_INVOKABLE void onGobackFileClicked();
    Q_INVOKABLE void onDelFileClicked();
    Q_INVOKABLE void onUploadAllFileClicked();
    Q_INVOKABLE void onGobackAllFileClicked();
    // The manager's ScanWebNow.
    Q_INVOKABLE void onRefreshNowClicked();
    // The folder menu at the widget point (x, y), when a folder is open.
    Q_INVOKABLE void onRightButtonClicked(int x, int y);
    // The file under the mouse (its handle); 0 for none.
    Q_INVOKABLE void setCurrentFileID(qlonglong fileDataID) { m_currentFileId = fileDataID; }

signals:
    void onSelectedChanged();
    void onStatusChanged();
    void onTipsChanged();
    // Never emitted: the width does not change.
    void onTreeWidthChanged();
    void onProcessChanged();

public slots:
    // A transfer's progress (fileSize 0 or less: it failed, and its progress is cleared).
    void OnFileTransfer(qint64 dataId, QUuid id, qlonglong fileSize, qlonglong transSize);
    void OnStatusBarChanged();
    void OnTreeWarningCountChanged(qint64 treeId, long count);
    void OnFileChanged(qint64 dataId);
    void OnFileAdded(qint64 treeId, qint64 dataId);
    void OnFileDeleted(qint64 treeId, qint64 dataId);
    // The process-wide timer's run-outs; keys other than this widget's are ignored.
    void OnZuTimerOut(QString timerIndex);

protected slots:
    void ResetTips();
    // Refills the list with the open folder's sub-folders and files; nothing without one.
    void RefillFileList();
    void OnFolderClicked(ZuQuickTreeItem_File *row);
    void OnFileClicked(ZuQuickTreeItem_File *row);
    void OnFileUploadClicked(ZuQuickTreeItem_File *row);
    void OnFileDelClicked(ZuQuickTreeItem_File *row);
    void OnFileGobackClicked(ZuQuickTreeItem_File *row);
    void OnFileSelectChanged();

protected:
    // Ctrl+A selects every row of the list, Escape clears its selection; other keys are taken
    // and do nothing.
    void keyPressEvent(QKeyEvent *event) override;
    // Takes drags of addresses while the manager allows adding files.
    void dragEnterEvent(QDragEnterEvent *event) override;
    // Adds the dropped local files to the open folder.
    void dropEvent(QDropEvent *event) override;

private:
    using FileRows = QList<ZuQuickTreeItem_File *>;

    void Init(const InitParam &param);
    // The open folder's handle; 0 when none is open.
    qint64 OpenFolderId() const;
    // The list row, while it is one; null for a row that has left the list (a late click).
    ZuQuickTreeItem_File *ShownRow(ZuQuickTreeItem_File *row) const;
    void ArmTimer(const QString &key);
    // Adds or replaces the disk files in the open folder, with a progress window and a report;
    // true when at least one file went in.
    bool AddFiles(const QStringList &paths);
    bool CheckAdd();
    // The selected file rows (folders left out).
    FileRows GetSelectFiles() const;
    void UploadFiles(const FileRows &rows);
    // Asks for a reason, then returns the files on the manager's call thread.
    void GobackFiles(const FileRows &rows);
    // The outcome of a return: the list and the status line are refreshed, failures reported.
    void OnFilesReturned(const QStringList &failed);
    void OnStatusText(const QString &text);
    void DelFiles(const FileRows &rows);
    // Asks for a return reason; false when cancelled or empty (the empty one with a warning).
    bool AskGobackReason(QString *reason);
    void FillFolderTree();
    void ReloadFileTree();

    qint64 m_currentFileId = 0;
    QString m_statusStr;
    bool m_showUpload = false;
    bool m_showGoback = false;
    bool m_showDel = false;
    std::unique_ptr<FileManagerDB> m_manager;
    std::unique_ptr<ZuQuickTreeFileModel> m_folderModel;
    std::unique_ptr<ZuQuickTreeFileModel> m_fileModel;
    int m_treeWidth = 0;
    qint64 m_maxFileSize = 0;
    QMap<QUuid, QPair<long, long>> m_progress;
    // A status text is being made; another was asked for meanwhile.
    bool m_statusPending = false;
    bool m_statusAgain = false;
    std::shared_ptr<CabinetPrompts> m_prompts;
    // The listener the host put into the start parameters: not called, deleted after the manager.
    std::unique_ptr<IFileTransferListener> m_hostListener;
};

} // namespace file_browser
