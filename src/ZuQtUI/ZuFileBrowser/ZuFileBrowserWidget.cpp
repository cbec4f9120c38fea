/*
 * Shows a folder tree and the content of the current folder in a QML view and passes the user's
 * actions to a ZuIFileManager, which does the file work. RefreshTree fills the tree model; that
 * model's update signal runs _OnFileTreeUpdated, which refills the folder model. Rows carry the
 * manager's ids as item data, and an action on a row goes back to the manager by that id. Later
 * changes ask for a refill through RequestRefresh, a keyed wait on the shared ZuTimer that comes
 * back in OnZuTimerOut.
 */
#include "ZuFileBrowserWidget.h"

#include "FileTransferListener.h"
#include "ZuBaseFunction.h"
#include "ZuDeclarativeView.h"
#include "ZuFileBrowserPrompts.h"
#include "ZuIFileManager.h"
#include "ZuQMLHelper.h"
#include "ZuQuickFileCmdItem.h"
#include "ZuQuickTreeFileCmdModel.h"
#include "ZuTimer.h"
#include "ZuUiFileFillerT.h"
#include "ZuUiTreeFillerT.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QQmlContext>
#include <QQmlEngine>
#include <QVBoxLayout>

namespace zufile_browser {

namespace {

const QString kRefreshFolderKey = QStringLiteral("_onfiletreeupdated");
const QString kResetStatusKey = QStringLiteral("resetstatusstr");

} // namespace

ZuFileBrowserWidget::ZuFileBrowserWidget(const ZuInitParam &param, ZuIFileManager *manager, QWidget *parent,
                                         Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_manager(manager)
    , m_prompts(std::make_unique<ZuFileBrowserPrompts>())
{
    m_view = new ZuDeclarativeView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setAcceptDrops(true);

    m_treeWidth = param.treeWidth;
    m_maxFileSize = param.maxFileSize;
    ZuQMLHelper::instance()->SetIconSize(param.iconSize);

    m_treeModel = std::make_unique<ZuQuickTreeFileCmdModel>();
    m_treeModel->SetSingleSelected(true);
    m_folderModel = std::make_unique<ZuQuickTreeFileCmdModel>();
    m_folderModel->SetSingleSelected(false);

    m_listener = std::make_unique<FileTransferListener>(this);
    if (m_manager) {
        // The listener is set before Initialize below, so notifications sent during the first
        // build already reach it.
        m_manager->SetTransferListener(m_listener.get());
        SetCmds(m_cmds, m_manager->GetCmds());
    }

    // Connected before the first RefreshTree, whose model update is to fill the folder view.
    connect(m_treeModel.get(), &ZuQuickTreeModelInterface::onModelUpdated, this,
            &ZuFileBrowserWidget::_OnFileTreeUpdated);
    connect(m_folderModel.get(), &ZuQuickTreeModelInterface::onSelectedChanged, this,
            &ZuFileBrowserWidget::_OnFileSelectChanged);
    connect(ZuQMLHelper::instance(), &ZuQMLHelper::onTipsVisibleChanged, this, &ZuFileBrowserWidget::_ResetTips);
    // Queued, so the refill runs from the event loop in the widget's thread and not inside the
    // timer's own signal.
    connect(ZuTimer::instance(), &ZuTimer::waitOut, this, &ZuFileBrowserWidget::OnZuTimerOut, Qt::QueuedConnection);

    // The context properties are set before LoadFile, because the QML resolves these names while
    // it loads.
    QQmlContext *context = m_view->rootContext();
    context->setContextProperty(QStringLiteral("ZU_FileGlobal"), this);
    context->setContextProperty(QStringLiteral("ZU_FileTreeModel"), m_treeModel.get());
    context->setContextProperty(QStringLiteral("ZU_FileFolderModel"), m_folderModel.get());
    LoadFile(param.qmlFile);

    if (m_manager) {
        m_manager->Initialize();
        RefreshTree();
    }
    emit onProcessChanged();
}

ZuFileBrowserWidget::~ZuFileBrowserWidget()
{
    // No thread may reach the listener once it has gone.
    CloseThreads();
    // The view goes first, since its QML refers to this widget and to both models. The manager
    // goes before the listener, whose plain pointer it was given.
    delete m_view;
    m_view = nullptr;
    m_treeModel.reset();
    m_folderModel.reset();
    m_manager.reset();
    m_listener.reset();
}

void ZuFileBrowserWidget::LoadFile(const QString &path)
{
    if (!m_view)
        return;
    m_view->rootContext()->setContextProperty(QStringLiteral("ZU_QuickWidget"), m_view);
    // An empty path selects the built-in page. A relative path is resolved against the working
    // directory.
    m_view->setSource(path.isEmpty() ? QUrl(QStringLiteral("qrc:/ZuQtUI/QML/FileBrowser.qml"))
                                     : QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    setStyleSheet(QStringLiteral("background-color:#FF00FF"));
}

void ZuFileBrowserWidget::CloseThreads()
{
    if (m_manager)
        m_manager->StopThreads();
}

void ZuFileBrowserWidget::SetPrompts(std::unique_ptr<ZuFileBrowserPrompts> prompts)
{
    // Null is ignored, so m_prompts stays set and its callers need no check.
    if (prompts)
        m_prompts = std::move(prompts);
}

void ZuFileBrowserWidget::SetCmds(ZuSC_OwnedList<ZuQuickCmd> &list, const QList<ZuQuickCmd> &values)
{
    list.releaseAll();
    // The list keeps its own copies. C++ ownership is set because the QML engine could otherwise
    // garbage-collect a command that the list still holds.
    for (const ZuQuickCmd &value : values)
        QQmlEngine::setObjectOwnership(list.append(new ZuQuickCmd(value)), QQmlEngine::CppOwnership);
}

// --- the views --------------------------------------------------------------------------------

bool ZuFileBrowserWidget::RefreshTree()
{
    if (!m_treeModel || !m_manager)
        return false;
    ZuQuickFileCmdItem *root = m_treeModel->getRootItem();
    root->clearAll();
    // The returned row serves as the manager's handle and comes back as the parent of the rows
    // below it; a null parent means directly under the model's root. The row carries the manager's
    // folder id as item data.
    ZuUiTreeFillerT filler([&](void *parent, const QString &title, unsigned long id, int fileCount) -> void * {
        auto *row = new ZuQuickFileCmdItem(m_treeModel.get());
        row->SetItemData(static_cast<long>(id));
        row->SetFileName(title);
        row->SetIsDir(true);
        row->SetCanDel(false);
        row->SetFileCountNum(fileCount);
        (parent ? static_cast<ZuQuickFileCmdItem *>(parent) : root)->AddChild(row);
        return row;
    });
    m_manager->FillTreeModel(filler);
    m_treeModel->UpdateModel(false);
    root->Recount();
    ResetStatusStr();
    m_transfers = m_manager->GetTransferStates();

    // The first top row becomes the current one, so the folder view has something to show. Without
    // rows the folder view is emptied, or files of an earlier tree would stay in it.
    if (ZuQuickFileCmdItem *first = root->getItemCount() > 0 ? root->getItemByIndex(0) : nullptr) {
        m_treeModel->SetCurSelItemID(first->getID(), false, false);
    } else {
        m_folderModel->getRootItem()->clearAll();
        m_folderModel->UpdateModel(false);
    }
    return true;
}

void ZuFileBrowserWidget::_OnFileTreeUpdated()
{
    const ZuQuickFileCmdItem *folder = m_treeModel ? m_treeModel->getCurrentItem() : nullptr;
    // With no current folder the rows are left as they are; RefreshTree does the emptying when the
    // tree has no rows.
    if (!folder || !m_manager)
        return;
    ZuQuickFileCmdItem *root = m_folderModel->getRootItem();
    root->clearAll();
    ZuQuickTreeFileCmdModel *model = m_folderModel.get();
    // Both callbacks capture local variables by reference, which holds because the filler is used
    // just for the FillFileView call below and goes with this function.
    ZuUiFileFillerT filler(
        [&](const QString &title, unsigned long id) {
            auto *row = new ZuQuickFileCmdItem(model);
            row->SetFileName(title);
            row->SetIsDir(true);
            row->SetItemData(static_cast<long>(id));
            row->SetCanDel(false);
            root->AddChild(row);
            connect(row, &ZuQuickTreeItem_CmdFile::ItemDoubleClicked, this, &ZuFileBrowserWidget::_OnFolderClicked);
        },
        [&](const QString &path, const QString &name, const QString &ext, const QList<ZuQuickCmd> &cmds,
            unsigned long id, const ZuFileFillStatus &status) {
            auto *row = new ZuQuickFileCmdItem(model);
            row->SetFileName(name);
            row->SetFilePath(path);
            row->SetIsDir(false);
            row->SetItemData(static_cast<long>(id));
            row->SetFileExt(ext);
            row->SetWarning(status.isWarning);
            row->SetHasProgressBar(status.hasProgress);
            row->SetProgressBar(ZuFileFillSize(status.total, status.done).GetProcess());
            row->SetCanDel(status.canDel);
            row->SetCmds(cmds);
            root->AddChild(row);
            // These connections belong to the row object, so a refill has to make them anew for
            // its new rows.
            connect(row, &ZuQuickTreeItem_CmdFile::ItemDoubleClicked, this, &ZuFileBrowserWidget::_OnFileClicked);
            connect(row, &ZuQuickTreeItem_CmdFile::DelClicked, this, &ZuFileBrowserWidget::_OnFileDelClicked);
            connect(row, &ZuQuickTreeItem_CmdFile::BtnClicked, this, &ZuFileBrowserWidget::BtnClicked);
        });
    m_manager->FillFileView(static_cast<unsigned long>(folder->getItemData()), filler);
    m_folderModel->UpdateModel(false);
    // The refill replaces the rows that were selected, so the delete button goes until a new
    // selection is made. The signal makes the QML read the state again.
    m_canShowDel = false;
    emit onSelectedChanged();
}

void ZuFileBrowserWidget::OnFileTreeUpdated()
{
    RequestRefresh(kRefreshFolderKey);
}

void ZuFileBrowserWidget::RequestRefresh(const QString &key)
{
    // Waits instead of refilling at once: some callers run inside a signal of a row, such as
    // DelClicked by way of __DelFiles, and the refill clears the rows.
    ZuTimer::instance()->waitTime(key, m_refreshDelay);
}

void ZuFileBrowserWidget::OnZuTimerOut(QString timerIndex)
{
    // The timer serves the whole process: other keys belong to others.
    if (timerIndex == kRefreshFolderKey)
        _OnFileTreeUpdated();
    else if (timerIndex == kResetStatusKey)
        ResetStatusStr();
}

ZuQuickFileCmdItem *ZuFileBrowserWidget::ShownRow(ZuQuickTreeItem_CmdFile *row) const
{
    auto *item = qobject_cast<ZuQuickFileCmdItem *>(row);
    // Accepts a row just while it is a direct child of the folder model's root. Such rows are made
    // in _OnFileTreeUpdated, which needs a manager, so callers use m_manager after this test
    // without a further check.
    if (!item || !m_folderModel || m_folderModel->getRootItem()->getChildItemIndex(item) < 0)
        return nullptr;
    return item;
}

unsigned long ZuFileBrowserWidget::CurrentFolderId() const
{
    const ZuQuickFileCmdItem *folder = m_treeModel ? m_treeModel->getCurrentItem() : nullptr;
    // Zero means no folder, which is how __CheckAdd and OnFileAdded read it.
    return folder ? static_cast<unsigned long>(folder->getItemData()) : 0;
}

void ZuFileBrowserWidget::_OnFolderClicked(ZuQuickTreeItem_CmdFile *row)
{
    const ZuQuickFileCmdItem *shown = ShownRow(row);
    // The folder view and the tree hold separate row objects for one folder. The shared item data
    // leads from one to the other, and the tree row is then selected by its own row id.
    const ZuQuickFileCmdItem *folder = shown ? m_treeModel->findItemByData(shown->getItemData()) : nullptr;
    if (folder)
        m_treeModel->SetCurSelItemID(folder->getID(), false, false);
}

void ZuFileBrowserWidget::_OnFileClicked(ZuQuickTreeItem_CmdFile *row)
{
    if (const ZuQuickFileCmdItem *shown = ShownRow(row))
        m_manager->OpenFile(static_cast<unsigned long>(shown->getItemData()));
}

void ZuFileBrowserWidget::_OnFileDelClicked(ZuQuickTreeItem_CmdFile *row)
{
    if (ZuQuickFileCmdItem *shown = ShownRow(row))
        __DelFiles({shown});
}

void ZuFileBrowserWidget::__DelFiles(const QList<ZuQuickFileCmdItem *> &rows)
{
    // The manager gets the folder along with the file, so it can refuse a file that is not in the
    // folder on show. A refused deletion is not reported; the file is still there after the
    // refresh.
    const unsigned long folderId = CurrentFolderId();
    for (const ZuQuickFileCmdItem *row : rows)
        m_manager->DeleteFile(folderId, static_cast<unsigned long>(row->getItemData()));
    RequestRefresh(kRefreshFolderKey);
}

void ZuFileBrowserWidget::BtnClicked(ZuQuickTreeItem_CmdFile *pItem, ZuQuickCmd cmd)
{
    const ZuQuickFileCmdItem *shown = ShownRow(pItem);
    // The manager's answer decides: a command that returns false causes no refresh.
    if (shown && m_manager->OnFileCmdClicked(static_cast<unsigned long>(shown->getItemData()), cmd))
        RequestRefresh(kRefreshFolderKey);
}

void ZuFileBrowserWidget::_OnFileSelectChanged()
{
    QList<unsigned long> fileIds;
    // Starts as true and is narrowed by each selected file, so the test for an empty list below is
    // needed: with just a folder selected it would still be true. Two files of which one may not
    // be deleted give false.
    bool allDeletable = true;
    for (const QUuid &id : m_folderModel->GetSelectItems()) {
        const ZuQuickFileCmdItem *row = m_folderModel->getRootItem()->findItemByID(id);
        if (!row || row->isDir())
            continue;
        fileIds.append(static_cast<unsigned long>(row->getItemData()));
        allDeletable = allDeletable && row->isCanDel();
    }
    m_canShowDel = !fileIds.isEmpty() && allDeletable;
    // Replaces the previous group commands; a command object handed to the QML before this no
    // longer belongs to the list, and onGroupBtnClicked turns it down.
    SetCmds(m_groupCmds, m_manager ? m_manager->GetGroupCmds(fileIds) : QList<ZuQuickCmd>());
    emit onSelectedChanged();
}

void ZuFileBrowserWidget::onBtnClicked(QObject *pCmd)
{
    auto *cmd = qobject_cast<ZuQuickCmd *>(pCmd);
    // Accepts just the commands the widget itself handed out. m_cmds is filled from the manager in
    // the constructor, so a match also means that there is a manager.
    if (cmd && m_cmds.indexOf(cmd) >= 0)
        m_manager->OnCmdClicked(cmd);
}

void ZuFileBrowserWidget::onGroupBtnClicked(QObject *pCmd)
{
    auto *cmd = qobject_cast<ZuQuickCmd *>(pCmd);
    if (!cmd || m_groupCmds.indexOf(cmd) < 0)
        return;
    // The ids are read from the selection at the moment of the click, leaving out folders as
    // _OnFileSelectChanged does.
    QList<unsigned long> fileIds;
    for (const QUuid &id : m_folderModel->GetSelectItems()) {
        const ZuQuickFileCmdItem *row = m_folderModel->getRootItem()->findItemByID(id);
        if (row && !row->isDir())
            fileIds.append(static_cast<unsigned long>(row->getItemData()));
    }
    m_manager->OnGroupCmdClicked(fileIds, cmd);
}

// --- status, transfers, notifications ---------------------------------------------------------

void ZuFileBrowserWidget::SetStatusStr(const QString &status)
{
    m_statusStr = status;
    emit onStatusChanged();
}

void ZuFileBrowserWidget::ResetStatusStr()
{
    SetStatusStr(m_manager ? m_manager->GetStatusText() : QString());
}

bool ZuFileBrowserWidget::IsShowAddFile() const
{
    return m_manager && m_manager->IsCanAddFile();
}

double ZuFileBrowserWidget::GetProcess() const
{
    if (m_transfers.isEmpty())
        return 0;
    double done = 0;
    double total = 0;
    for (const ZuFileFillSize &size : m_transfers) {
        done += size.done;
        total += size.total;
    }
    // The added 1 keeps the divisor above zero when the known sizes sum to 0. One file at 50 of 99
    // bytes gives 50 / 100 = 0.5.
    return done / (1 + total);
}

void ZuFileBrowserWidget::OnFileTransfer(long dataId, QString id, qlonglong fileSize, qlonglong transSize)
{
    // A size of zero or less has no ratio; leaving here also keeps the division below from
    // dividing by zero.
    if (fileSize <= 0)
        return;
    // A finished transfer leaves the map and no longer counts in GetProcess. With files at 100 of
    // 100 and 20 of 99, the total is 20 / 100 = 0.2.
    if (transSize < fileSize)
        m_transfers.insert(id, ZuFileFillSize(static_cast<long>(fileSize), static_cast<long>(transSize)));
    else
        m_transfers.remove(id);
    emit onProcessChanged();
    // Zero names no file row; such a transfer counts towards the overall progress alone.
    if (dataId == 0)
        return;
    ZuQuickFileCmdItem *row = m_folderModel->getRootItem()->findItemByData(dataId);
    // The folder model holds the current folder's rows, so a transfer for a file in another folder
    // ends here, after the overall progress has been updated.
    if (!row) {
        qDebug() << "error cant find file item";
        return;
    }
    // 25 of 100 bytes set the bar to 0.25; when transSize reaches fileSize the next line hides it.
    row->SetProgressBar(double(transSize) / double(fileSize));
    row->SetHasProgressBar(transSize < fileSize);
}

void ZuFileBrowserWidget::OnStatusBarChanged()
{
    RequestRefresh(kResetStatusKey);
}

void ZuFileBrowserWidget::OnTreeWarningCountChanged(long treeId, long count)
{
    ZuQuickFileCmdItem *root = m_treeModel->getRootItem();
    if (ZuQuickFileCmdItem *row = root->findItemByData(treeId)) {
        row->SetFileCountNum(static_cast<int>(count));
        root->Recount();
    }
}

void ZuFileBrowserWidget::OnFileChanged(long)
{
    // The call does not say which folder the file is in, so the shown one is refreshed in any
    // case.
    RequestRefresh(kRefreshFolderKey);
}

void ZuFileBrowserWidget::OnFileAdded(long treeId, long)
{
    // The test for zero keeps a notification with tree id 0 from matching the state in which no
    // folder is selected.
    if (CurrentFolderId() != 0 && CurrentFolderId() == static_cast<unsigned long>(treeId))
        RequestRefresh(kRefreshFolderKey);
}

void ZuFileBrowserWidget::OnFileDeleted(long treeId, long dataId)
{
    OnFileAdded(treeId, dataId);
}

// --- tips -------------------------------------------------------------------------------------

QString ZuFileBrowserWidget::GetTips() const
{
    return m_currentFileId != 0 && m_manager ? m_manager->GetFileTipsText(m_currentFileId) : QString();
}

int ZuFileBrowserWidget::GetTipsWidth() const
{
    if (m_currentFileId == 0)
        return 0;
    // The width follows the longest line at 16 a character: "ab" over "abcd" gives 16 * 4 = 64.
    int longest = 0;
    for (const QString &line : GetTips().split(QLatin1Char('\n')))
        longest = qMax(longest, line.size());
    return 16 * longest;
}

int ZuFileBrowserWidget::GetTipsHeight() const
{
    if (m_currentFileId == 0)
        return 0;
    // Two lines are added to the text's own: a text of two lines gives 16 * (2 + 2) = 64.
    return 16 * (GetTips().split(QLatin1Char('\n')).size() + 2);
}

void ZuFileBrowserWidget::_ResetTips()
{
    // Runs on changes of visibility in both directions, and hiding needs no work. This also ends
    // the call that may follow from setTipsVisible(false) below.
    if (!ZuQMLHelper::instance()->IsTipsVisible())
        return;
    // Folders, empty space and files the manager no longer knows (no tips) show no tool tip.
    if (m_currentFileId != 0 && !GetTips().isEmpty())
        emit onTipsChanged();
    else
        ZuQMLHelper::instance()->setTipsVisible(false);
}

// --- adding files -----------------------------------------------------------------------------

bool ZuFileBrowserWidget::__CheckAdd()
{
    if (CurrentFolderId() != 0)
        return true;
    m_prompts->Warn(QStringLiteral("禁止添加"), QStringLiteral("请选择一个目录！"));
    return false;
}

void ZuFileBrowserWidget::onAddFileClicked()
{
    if (!__CheckAdd())
        return;
    const QString path = m_prompts->ChooseFile();
    // __AddFiles returns true when at least one file went in; otherwise the folder is unchanged
    // and needs no refresh.
    if (!path.isEmpty() && __AddFiles({path}))
        OnFileTreeUpdated();
}

QString ZuFileBrowserWidget::FormatFileSize(qint64 bytes)
{
    return zubasefunction::FormatByteSize(bytes);
}

bool ZuFileBrowserWidget::__AddFiles(const QStringList &paths)
{
    QString report;
    int ok = 0;
    int failed = 0;
    // Read once before the loop: StepProgress lets events run, and a change of selection meanwhile
    // must not send the remaining new files to another folder.
    const unsigned long folderId = CurrentFolderId();
    const ZuQuickFileCmdItem *root = m_folderModel->getRootItem();

    m_prompts->BeginProgress(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        if (!m_prompts->StepProgress(i)) {
            // Cancelling before index 2 of 5 files reports 5 - 2 = 3 cancelled. Files already
            // handled stay as they are and count in the totals.
            report += QString::number(paths.size() - i) + QStringLiteral("个文件取消");
            break;
        }
        const QString &path = paths.at(i);
        const QFileInfo info(path);
        // The file of the same whole name (every dot counts), if the folder shows one.
        const ZuQuickFileCmdItem *existing = nullptr;
        // The name is taken from the row's path because the row keeps base name and extension
        // apart. The match is exact, including case. A file added earlier in this run may not have
        // a row yet, so a second path with the same name goes to InsertFile and not to
        // ReplaceFile.
        for (int r = 0; r < root->getItemCount() && !existing; ++r) {
            const ZuQuickFileCmdItem *row = root->getItemByIndex(r);
            if (!row->isDir() && QFileInfo(row->getFilePath()).fileName() == info.fileName())
                existing = row;
        }

        const auto note = [&](const QString &outcome, bool success) {
            report += QStringLiteral("文件：") + path + outcome + QLatin1Char('\n');
            // The conditional picks one of the two counters itself, not its value, so the
            // increment lands in ok or failed.
            ++(success ? ok : failed);
        };
        // A file of exactly the maximum size passes. A missing file has size 0 here and passes
        // too; its failure then comes from the manager.
        if (info.size() > m_maxFileSize) {
            note((existing ? QStringLiteral("修改失败！(文件过大-最大") : QStringLiteral("添加失败！(文件过大-最大"))
                     + FormatFileSize(m_maxFileSize) + QLatin1Char(')'),
                 false);
        } else if (existing) {
            const auto fileId = static_cast<unsigned long>(existing->getItemData());
            // Asked before ReplaceFile so that a forbidden change gets its own message and is not
            // reported as a failed copy.
            if (!m_manager->IsCanReplaceFile(fileId))
                note(QStringLiteral("修改失败！（文件禁止修改）"), false);
            else if (m_manager->ReplaceFile(fileId, path, nullptr))
                note(QStringLiteral("修改成功！"), true);
            else
                note(QStringLiteral("修改失败！（修改失败）"), false);
        } else if (m_manager->InsertFile(folderId, path, nullptr)) {
            note(QStringLiteral("添加成功！"), true);
        } else {
            note(QStringLiteral("添加失败！(添加失败)"), false);
        }
    }
    m_prompts->EndProgress();
    // The numbers are put into the literal before it is appended, so a "%1" in one of the reported
    // paths is left alone.
    report += QStringLiteral("共成功：%1个，失败：%2个").arg(ok).arg(failed);
    m_prompts->Inform(QStringLiteral("添加结果"), report);
    return ok > 0;
}

// --- events -----------------------------------------------------------------------------------

void ZuFileBrowserWidget::keyPressEvent(QKeyEvent *event)
{
    // The modifiers are masked, so Ctrl+A also counts with a further modifier held down. Keys not
    // handled here go on to QWidget.
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        m_folderModel->SetSelAll();
        event->accept();
    } else if (event->key() == Qt::Key_Escape) {
        m_folderModel->clearSelect();
        event->accept();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void ZuFileBrowserWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (!IsShowAddFile())
        return;
    // Any kind of address is accepted at this point; dropEvent sorts out the local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ZuFileBrowserWidget::dropEvent(QDropEvent *event)
{
    // The order matters for the user: a drop without addresses ends silently, and the warning
    // about a missing folder appears just when there is something to add.
    if (!event->mimeData()->hasUrls() || !__CheckAdd())
        return;
    // Local files only, by their own paths ("/home/u/x.txt" keeps its leading "/"); other
    // addresses name no file here.
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (!path.isEmpty())
            paths << path;
    }
    event->acceptProposedAction();
    // With no local file in the drop, __AddFiles is not called, so neither the progress dialog nor
    // an empty report appears.
    if (!paths.isEmpty() && __AddFiles(paths))
        RequestRefresh(kRefreshFolderKey);
}

} // namespace zufile_browser
