/*
 * Drives a file cabinet window: a folder tree and a file list, each a model shown by a QML scene,
 * on top of a manager that does the storage and transfer work. Rows carry the manager's objects as
 * integer handles, which are cast back to pointers when an operation calls the manager. After most
 * operations and notices the list is not refilled at once: a timer shared by the process is armed,
 * and its signal brings the refill or a new status text. Calls that ask the web service run
 * through the manager's RunLater and post their outcome back to the widget's thread.
 */
#include "DbFileCabinetWidget.h"

#include "CabinetLog.h"
#include "CabinetPrompts.h"
#include "CatalogTreeItem.h"
#include "DBFile.h"
#include "FileManagerDBReader.h"
#include "FileManagerDBWriter.h"
#include "ZuBaseFunction.h"
#include "UiFileFillerT.h"
#include "UiTreeFillerT.h"
#include "ZuDeclarativeView.h"
#include "ZuQMLHelper.h"
#include "ZuQuickFileItem.h"
#include "ZuQuickTreeFileModel.h"
#include "ZuTimer.h"
#include "file_browser/FileTransferListener.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QQmlContext>
#include <QUrl>

namespace file_browser {

namespace {

// The two keys must differ from the keys of other users of the shared timer, even when case is
// ignored, because OnZuTimerOut compares them that way.
const QString RefreshListKey = QStringLiteral("_onfiletreeupdated");
const QString ResetStatusKey = QStringLiteral("resetstatusstr");
constexpr int TimerDelayMs = 300;
// Side of the square cell that TipsBoxSize reserves for one character.
constexpr int TipsUnit = 16;
const QString SceneFile = QStringLiteral("ZuSystem/FileBrowser.qml");

// Turns a row's item data back into the pointer it was made from. Nothing is checked: the handle
// must come from a folder row, and the object must still exist. 0 gives a null pointer.
CatalogTreeItem *folderOf(qint64 handle)
{
    return reinterpret_cast<CatalogTreeItem *>(quintptr(handle));
}

// The same for a file row. Folder and file rows share the list and the handle type, so callers
// must test isDir() or know the row's kind first.
DBFile *fileOf(qint64 handle)
{
    return reinterpret_cast<DBFile *>(quintptr(handle));
}

// The handles of rows, taken before any operation: an operation that shows a window lets the
// list refill, which takes the rows away.
QList<qint64> handlesOf(const QList<ZuQuickTreeItem_File *> &rows)
{
    QList<qint64> handles;
    for (const ZuQuickTreeItem_File *row : rows)
        handles.append(row->getItemData());
    return handles;
}

// A row's file name with its extension, as a report names it.
QString fullNameOf(const ZuQuickTreeItem_File *row)
{
    const QString extension = row->getFileExt();
    return extension.isEmpty() ? row->getFileName() : row->getFileName() + QLatin1Char('.') + extension;
}

} // namespace

DbFileCabinetWidget::DbFileCabinetWidget(const InitParam &param, WId parent, QObject *parentObject,
                                         Qt::WindowFlags flags)
    : QWinQuickWidget(parent, parentObject, flags)
{
    Init(param);
}

DbFileCabinetWidget::~DbFileCabinetWidget()
{
    // The scene reads the models and the widget: it goes first.
    if (ZuDeclarativeView *view = GetDeclarativeView()) {
        // An empty source unloads the scene, so no binding is left to react while the context
        // properties below turn null.
        view->setSource(QUrl());
        QQmlContext *context = view->rootContext();
        context->setContextProperty(QStringLiteral("ZU_FileGlobal"), nullptr);
        context->setContextProperty(QStringLiteral("ZU_FileTreeModel"), nullptr);
        context->setContextProperty(QStringLiteral("ZU_FileFolderModel"), nullptr);
    }
    m_folderModel.reset();
    m_fileModel.reset();
    // The manager is destroyed before the host's listener.
    m_manager.reset();
    m_hostListener.reset();
}

void DbFileCabinetWidget::Init(const InitParam &param)
{
    setAcceptDrops(true);
    m_showUpload = false;
    m_showGoback = false;
    m_showDel = false;
    // 0 stands for "no file" wherever the tips are made or measured.
    m_currentFileId = 0;
    m_treeWidth = param.treeWidth;
    m_maxFileSize = param.maxFileSize;
    ZuQMLHelper::instance()->SetIconSize(param.iconSize);

    // The tree allows one selected row because OpenFolderId treats the current row as the open
    // folder. The list allows several, for operations on many files at once.
    m_folderModel = std::make_unique<ZuQuickTreeFileModel>();
    m_folderModel->SetSingleSelected(true);
    m_fileModel = std::make_unique<ZuQuickTreeFileModel>();
    m_fileModel->SetSingleSelected(false);

    // The manager reports to the widget's relay. The host's listener, handed over with the
    // parameters, is not called; it is kept until the manager has gone, then deleted.
    InitParam managerParam = param;
    m_hostListener.reset(param.listener);
    managerParam.listener = new FileTransferListener(this);
    if (param.isReader)
        m_manager = std::make_unique<FileManagerDBReader>(managerParam);
    else
        m_manager = std::make_unique<FileManagerDBWriter>(managerParam);
    // The widget and the manager share one prompts object; SetPrompts later replaces it in both.
    m_prompts = std::make_shared<CabinetPrompts>();
    m_manager->SetPrompts(m_prompts);

    // Filled before the connections below exist, so this first fill does not call RefillFileList.
    FillFolderTree();

    connect(m_folderModel.get(), &ZuQuickTreeModelInterface::onModelUpdated, this,
            &DbFileCabinetWidget::RefillFileList);
    connect(m_fileModel.get(), &ZuQuickTreeModelInterface::onSelectedChanged, this,
            &DbFileCabinetWidget::OnFileSelectChanged);
    connect(ZuQMLHelper::instance(), &ZuQMLHelper::onTipsVisibleChanged, this, &DbFileCabinetWidget::ResetTips);
    connect(ZuTimer::instance(), &ZuTimer::waitOut, this, &DbFileCabinetWidget::OnZuTimerOut);

    QQmlContext *context = GetDeclarativeView()->rootContext();
    // The names must be in the context before LoadFile, because the scene's bindings look them up
    // as it loads.
    context->setContextProperty(QStringLiteral("ZU_FileGlobal"), this);
    context->setContextProperty(QStringLiteral("ZU_FileTreeModel"), m_folderModel.get());
    context->setContextProperty(QStringLiteral("ZU_FileFolderModel"), m_fileModel.get());
    LoadFile(SceneFile);

    m_folderModel->UpdateModel(false);
    m_folderModel->getRootItem()->Recount();
    ResetStatusStr();
    // Takes over the transfers the manager already knows, so the overall progress does not start
    // from nothing. Later changes arrive through OnFileTransfer.
    m_progress = m_manager->GetTransferProgress();
    emit onProcessChanged();
}

// --- the folder tree and the list -------------------------------------------------------------

void DbFileCabinetWidget::FillFolderTree()
{
    ZuQuickFileItem *root = m_folderModel->getRootItem();
    root->clearAll();
    // Called once for each folder. The row returned here comes back as parentUiItem for the
    // folder's children, and null puts a folder directly under the root. The pointer goes through
    // void*, so both casts must name ZuQuickFileItem.
    UiTreeFillerT filler([this, root](void *parentUiItem, const QString &title, qint64 treeId, int warningCount) {
        auto *row = new ZuQuickFileItem(m_folderModel.get());
        row->SetItemData(treeId);
        row->SetFileName(title);
        row->SetIsDir(true);
        row->SetCanUpload(false);
        row->SetCanGoback(false);
        row->SetCanDel(false);
        row->SetFileCountNum(warningCount);
        (parentUiItem ? static_cast<ZuQuickFileItem *>(parentUiItem) : root)->AddChild(row);
        return static_cast<void *>(row);
    });
    m_manager->FillTree(filler);
    m_folderModel->UpdateModel(false);
    // Runs after the whole tree is in place, when every row has its warning count.
    root->Recount();
}

void DbFileCabinetWidget::ReloadFileTree()
{
    // Must be read before the refill, which clears the rows together with the selection. The
    // handle outlives the row and finds the new row of the same folder.
    const qint64 openFolder = OpenFolderId();
    FillFolderTree();
    // The folder that was open stays open, and shows a sub-folder just added.
    if (ZuQuickFileItem *folder = openFolder ? m_folderModel->findItemByData(openFolder) : nullptr) {
        folder->setExpand(true);
        m_folderModel->SetCurSelItemID(folder->getID(), false, false);
        return;
    }
    // Reached when no folder was open or the open one is gone. The list is emptied here because
    // RefillFileList returns early without an open folder.
    m_fileModel->getRootItem()->clearAll();
    m_fileModel->UpdateModel(false);
    // With no rows left this switches the three buttons off and tells the scene.
    OnFileSelectChanged();
}

qint64 DbFileCabinetWidget::OpenFolderId() const
{
    // The null test covers calls made while there is no folder model. The result 0 means no open
    // folder, which cannot be mistaken for a handle, as handles are object addresses.
    const ZuQuickFileItem *folder = m_folderModel ? m_folderModel->getCurrentItem() : nullptr;
    return folder ? folder->getItemData() : 0;
}

void DbFileCabinetWidget::RefillFileList()
{
    const qint64 openFolder = OpenFolderId();
    // Without an open folder the list stays as it is.
    if (!openFolder)
        return;
    ZuQuickFileItem *root = m_fileModel->getRootItem();
    root->clearAll();
    ZuQuickTreeFileModel *model = m_fileModel.get();
    // The first callback makes a row for a sub-folder, the second one for a file. Each connects
    // the signals of its own row, so a refill has to connect the new rows again.
    UiFileFillerT filler(
        [this, root, model](const QString &title, qint64 treeId) {
            auto *row = new ZuQuickFileItem(model);
            row->SetFileName(title);
            row->SetIsDir(true);
            row->SetItemData(treeId);
            row->SetCanUpload(false);
            row->SetCanGoback(false);
            row->SetCanDel(false);
            root->AddChild(row);
            // A double click opens the sub-folder through the tree, so tree and list keep showing
            // the same folder.
            connect(row, &ZuQuickTreeItem_File::ItemDoubleClicked, this, &DbFileCabinetWidget::OnFolderClicked);
        },
        [this, root, model](const QString &diskFileName, const QString &fileName, const QString &extension,
                            const QList<int> &actions, qint64 dataId, const FileUiState &state) {
            auto *row = new ZuQuickFileItem(model);
            row->SetFileName(fileName);
            row->SetFilePath(m_manager->GetDiskPath(diskFileName));
            row->SetIsDir(false);
            row->SetItemData(dataId);
            row->SetFileExt(extension);
            row->SetWarning(state.isWarning);
            row->SetHasProgressBar(state.hasTransfer);
            // Guards the division for a file without a known total; 25 done of 100 gives 0.25.
            row->SetProgressBar(state.total <= 0 ? 0.0 : double(state.done) / double(state.total));
            // The action numbers are 0 for upload, 1 for return and 2 for delete.
            // OnFileSelectChanged later combines these flags over the selected rows.
            row->SetCanUpload(actions.contains(0));
            row->SetCanGoback(actions.contains(1));
            row->SetCanDel(actions.contains(2));
            root->AddChild(row);
            connect(row, &ZuQuickTreeItem_File::ItemDoubleClicked, this, &DbFileCabinetWidget::OnFileClicked);
            connect(row, &ZuQuickTreeItem_File::UploadClicked, this, &DbFileCabinetWidget::OnFileUploadClicked);
            connect(row, &ZuQuickTreeItem_File::GobackClicked, this, &DbFileCabinetWidget::OnFileGobackClicked);
            connect(row, &ZuQuickTreeItem_File::DelClicked, this, &DbFileCabinetWidget::OnFileDelClicked);
        });
    m_manager->FillFolder(folderOf(openFolder), filler);
    m_fileModel->UpdateModel(false);
    // The rows that were selected have just been cleared, so no button may stay on for them.
    m_showUpload = false;
    m_showGoback = false;
    m_showDel = false;
    emit onSelectedChanged();
}

void DbFileCabinetWidget::OnFileTreeUpdated()
{
    ArmTimer(RefreshListKey);
}

void DbFileCabinetWidget::ArmTimer(const QString &key)
{
    // The delay lets a handler called by a row finish before the refill clears that row.
    ZuTimer::instance()->waitTime(key, TimerDelayMs);
}

void DbFileCabinetWidget::OnZuTimerOut(QString timerIndex)
{
    // The timer serves the whole process: other keys belong to others.
    if (timerIndex.compare(RefreshListKey, Qt::CaseInsensitive) == 0)
        RefillFileList();
    else if (timerIndex.compare(ResetStatusKey, Qt::CaseInsensitive) == 0)
        ResetStatusStr();
}

ZuQuickTreeItem_File *DbFileCabinetWidget::ShownRow(ZuQuickTreeItem_File *row) const
{
    // Accepts a row only while it is a direct child of the list's present root, because a click
    // may name a row that a refill has already taken out. A null row gives null as well.
    const auto *item = qobject_cast<ZuQuickFileItem *>(row);
    if (!item || m_fileModel->getRootItem()->getChildItemIndex(item) < 0)
        return nullptr;
    return row;
}

DbFileCabinetWidget::FileRows DbFileCabinetWidget::GetSelectFiles() const
{
    FileRows rows;
    for (const QUuid &id : m_fileModel->GetSelectItems()) {
        ZuQuickFileItem *row = m_fileModel->findItemByID(id);
        // Selected sub-folders are left out: their handles are not DBFile pointers and must not
        // reach the file operations.
        if (row && !row->isDir())
            rows.append(row);
    }
    return rows;
}

void DbFileCabinetWidget::OnFileSelectChanged()
{
    const FileRows rows = GetSelectFiles();
    // Starting from "not empty" matters: the loop below only switches flags off, so an empty
    // selection would otherwise show every button.
    m_showUpload = !rows.isEmpty();
    m_showGoback = !rows.isEmpty();
    m_showDel = !rows.isEmpty();
    for (const ZuQuickTreeItem_File *row : rows) {
        // A button stays on only if every selected file allows its action: with two files, one of
        // which cannot be deleted, m_showDel ends false.
        m_showDel = m_showDel && row->isCanDel();
        m_showGoback = m_showGoback && row->isCanGoback();
        m_showUpload = m_showUpload && row->isCanUpload();
    }
    emit onSelectedChanged();
}

// --- the user's operations --------------------------------------------------------------------

void DbFileCabinetWidget::OnFolderClicked(ZuQuickTreeItem_File *row)
{
    const ZuQuickTreeItem_File *shown = ShownRow(row);
    // The list row and the tree row of one folder carry the same handle, which is how the tree row
    // is found.
    const ZuQuickFileItem *folder = shown ? m_folderModel->findItemByData(shown->getItemData()) : nullptr;
    if (folder)
        m_folderModel->SetCurSelItemID(folder->getID(), false, false);
}

void DbFileCabinetWidget::OnFileClicked(ZuQuickTreeItem_File *row)
{
    if (const ZuQuickTreeItem_File *shown = ShownRow(row))
        m_manager->OpenFile(fileOf(shown->getItemData()));
}

void DbFileCabinetWidget::OnFileUploadClicked(ZuQuickTreeItem_File *row)
{
    // A single row goes the same way as a selection, as a list of one; delete and return do
    // likewise.
    if (ZuQuickTreeItem_File *shown = ShownRow(row))
        UploadFiles({shown});
}

void DbFileCabinetWidget::OnFileDelClicked(ZuQuickTreeItem_File *row)
{
    if (ZuQuickTreeItem_File *shown = ShownRow(row))
        DelFiles({shown});
}

void DbFileCabinetWidget::OnFileGobackClicked(ZuQuickTreeItem_File *row)
{
    if (ZuQuickTreeItem_File *shown = ShownRow(row))
        GobackFiles({shown});
}

void DbFileCabinetWidget::onUploadFileClicked()
{
    UploadFiles(GetSelectFiles());
}

void DbFileCabinetWidget::onGobackFileClicked()
{
    GobackFiles(GetSelectFiles());
}

void DbFileCabinetWidget::onDelFileClicked()
{
    DelFiles(GetSelectFiles());
}

void DbFileCabinetWidget::UploadFiles(const FileRows &rows)
{
    for (const qint64 handle : handlesOf(rows))
        m_manager->UploadFile(fileOf(handle), nullptr);
    ArmTimer(RefreshListKey);
    // The manager sends no status notice for a submitted file: the counts would stay old.
    ArmTimer(ResetStatusKey);
}

void DbFileCabinetWidget::DelFiles(const FileRows &rows)
{
    // Read once before the loop, so all files are deleted from the same folder even if a window
    // shown meanwhile lets the user open another.
    const qint64 openFolder = OpenFolderId();
    if (!openFolder)
        return;
    for (const qint64 handle : handlesOf(rows))
        m_manager->DeleteFile(folderOf(openFolder), fileOf(handle));
    ArmTimer(RefreshListKey);
}

bool DbFileCabinetWidget::AskGobackReason(QString *reason)
{
    // False means stop: the user dismissed the question, or gave an empty reason and has been told
    // so. On true, *reason is not empty.
    if (!m_prompts->AskText(QStringLiteral("退回理由"), QStringLiteral("请输入退回理由:"), reason))
        return false;
    if (reason->isEmpty()) {
        m_prompts->Warn(QStringLiteral("退回失败"), QStringLiteral("退回理由不能为空"));
        return false;
    }
    return true;
}

void DbFileCabinetWidget::GobackFiles(const FileRows &rows)
{
    // Handles and names are taken in the same order, so index i means the same file in both. Both
    // must be copied before the question below, since the rows may be gone once it closes.
    const QList<qint64> handles = handlesOf(rows);
    QStringList names;
    for (const ZuQuickTreeItem_File *row : rows)
        names.append(fullNameOf(row));
    QString reason;
    if (!AskGobackReason(&reason))
        return;
    // A return asks the web service: it runs on the manager's call thread, and the outcome is
    // shown when it comes.
    FileManagerDB *manager = m_manager.get();
    // The job holds copies of the lists but plain pointers to the widget and the manager, so it
    // must not outlive either of them.
    manager->RunLater([this, manager, handles, names, reason] {
        QStringList failed;
        for (int i = 0; i < handles.size(); ++i) {
            if (!manager->GobackFile(fileOf(handles.at(i)), reason, nullptr))
                failed.append(names.at(i));
        }
        // Queued to the widget's thread, because timers, rows and prompts are used only there.
        // With this as its context, the call is dropped if the widget has been destroyed.
        QMetaObject::invokeMethod(this, [this, failed] { OnFilesReturned(failed); }, Qt::QueuedConnection);
    });
}

void DbFileCabinetWidget::OnFilesReturned(const QStringList &failed)
{
    // Armed before the failures are looked at: a partly failed return has still changed some
    // files.
    ArmTimer(RefreshListKey);
    ArmTimer(ResetStatusKey);
    if (failed.isEmpty())
        return;
    QStringList lines;
    for (const QString &name : failed)
        lines.append(QStringLiteral("文件：") + name + QStringLiteral("退回失败！"));
    m_prompts->Warn(QStringLiteral("退回失败"), lines.join(QLatin1Char('\n')));
}

void DbFileCabinetWidget::onGobackAllFileClicked()
{
    QString reason;
    if (!AskGobackReason(&reason))
        return;
    FileManagerDB *manager = m_manager.get();
    // Follows the pattern of GobackFiles: the slow call runs in the job, while the message and the
    // timer wait for the queued part.
    manager->RunLater([this, manager, reason] {
        const QString report = manager->GobackAllText(reason);
        QMetaObject::invokeMethod(
            this,
            [this, report] {
                m_prompts->Inform(QStringLiteral("上传结果"), report);
                ArmTimer(RefreshListKey);
            },
            Qt::QueuedConnection);
    });
}

void DbFileCabinetWidget::onUploadAllFileClicked()
{
    if (!m_prompts->AskYesNo(QStringLiteral("确认操作"), QStringLiteral("确认上传所有文件吗？")))
        return;
    m_manager->UploadAll();
    ArmTimer(RefreshListKey);
}

void DbFileCabinetWidget::onRefreshNowClicked()
{
    m_manager->ScanWebNow();
}

void DbFileCabinetWidget::RefreshFromDB()
{
    m_manager->Refresh();
}

void DbFileCabinetWidget::CloseThreads()
{
    m_manager->EndThreads();
}

void DbFileCabinetWidget::SetPrompts(std::shared_ptr<CabinetPrompts> prompts)
{
    // Ignoring null keeps m_prompts usable without a check everywhere else.
    if (!prompts)
        return;
    // The copy has to come before the move in the next line, which empties prompts.
    m_prompts = prompts;
    m_manager->SetPrompts(std::move(prompts));
}

// --- folders ----------------------------------------------------------------------------------

void DbFileCabinetWidget::onRightButtonClicked(int x, int y)
{
    const qint64 openFolder = OpenFolderId();
    if (!openFolder)
        return;
    const QStringList actions{QStringLiteral("添加目录"), QStringLiteral("删除目录"), QStringLiteral("修改目录")};
    // The result is an index into actions, so the order of the texts and the case numbers must
    // change together.
    switch (m_prompts->ChooseAction(mapToGlobal(QPoint(x, y)), actions)) {
    case 0:
        OnTreeAdded(openFolder);
        break;
    case 1:
        OnTreeDeleted(openFolder);
        break;
    default: // "修改目录" and a dismissed menu
        break;
    }
}

void DbFileCabinetWidget::OnTreeAdded(qint64 treeId)
{
    const QString path = m_prompts->ChooseFolder(QStringLiteral("Open Directory"), QStringLiteral("/home"));
    if (path.isEmpty())
        return;
    // Only the last part of the path becomes the folder's name: "/home/u/reports" adds "reports".
    m_manager->AddFolder(folderOf(treeId), QDir(path).dirName());
    ReloadFileTree();
}

void DbFileCabinetWidget::OnTreeDeleted(qint64 treeId)
{
    m_manager->DeleteFolder(folderOf(treeId));
    // The handle of the open folder may now name a deleted object. ReloadFileTree only looks it up
    // as a number among the new rows and empties the list when it is not found.
    ReloadFileTree();
}

void DbFileCabinetWidget::OnTreeChanged(qint64)
{
}

// --- adding files -----------------------------------------------------------------------------

bool DbFileCabinetWidget::CheckAdd()
{
    if (OpenFolderId())
        return true;
    m_prompts->Warn(QStringLiteral("禁止添加"), QStringLiteral("请选择一个目录！"));
    return false;
}

void DbFileCabinetWidget::onAddFileClicked()
{
    if (!CheckAdd())
        return;
    const QString path = m_prompts->ChooseFile();
    // The refresh is armed only if the file was added or replaced.
    if (!path.isEmpty() && AddFiles({path}))
        OnFileTreeUpdated();
}

bool DbFileCabinetWidget::AddFiles(const QStringList &paths)
{
    // Collects one outcome for each path and the totals for a single message at the end. The
    // result is true as soon as one file succeeded, which tells the caller that a refresh is
    // worthwhile.
    QString report;
    int succeeded = 0;
    int failed = 0;
    const qint64 openFolder = OpenFolderId();
    const auto note = [&report](const QString &path, const QString &outcome) {
        report += QStringLiteral("文件：") + path + outcome;
    };

    m_prompts->BeginProgress(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        // False means the user cancelled. With 5 paths and a stop at i = 2, the report names 3
        // cancelled files, and these count neither as succeeded nor as failed. The break still
        // passes EndProgress.
        if (!m_prompts->StepProgress(i)) {
            report += QString::number(paths.size() - i) + QStringLiteral("个文件取消");
            break;
        }
        const QString &path = paths.at(i);
        const QFileInfo info(path);
        // The file of the same name and extension in the open folder (any case) is replaced.
        qint64 replaced = 0;
        // Searched anew for each path, because the list may have been refilled since the previous
        // one. The loop ends at the first match.
        const ZuQuickFileItem *root = m_fileModel->getRootItem();
        for (int r = 0; r < root->getItemCount() && !replaced; ++r) {
            const ZuQuickFileItem *row = root->getItemByIndex(r);
            // The name is split at the last dot: "a.tar.gz" is compared as name "a.tar" with
            // extension "gz". Sub-folders never match.
            if (!row->isDir() && row->getFileExt().compare(info.suffix(), Qt::CaseInsensitive) == 0
                && row->getFileName().compare(info.completeBaseName(), Qt::CaseInsensitive) == 0)
                replaced = row->getItemData();
        }

        // Tested before both adding and replacing; a file of exactly the maximum size passes.
        if (info.size() > m_maxFileSize) {
            note(path, (replaced ? QStringLiteral("修改失败！(文件过大-最大") : QStringLiteral("添加失败！(文件过大-最大"))
                           + zubasefunction::FormatByteSize(m_maxFileSize) + QStringLiteral(")\n"));
            ++failed;
        } else if (replaced) {
            // Asked before UpdateFile, so that a forbidden change is reported differently from a
            // failed one.
            if (!m_manager->CanModifyFile(*fileOf(replaced))) {
                note(path, QStringLiteral("修改失败！（文件禁止修改）\n"));
                ++failed;
            } else if (m_manager->UpdateFile(fileOf(replaced), path, nullptr)) {
                note(path, QStringLiteral("修改成功！\n"));
                ++succeeded;
            } else {
                note(path, QStringLiteral("修改失败！（修改失败）\n"));
                ++failed;
            }
        } else if (m_manager->AddFile(folderOf(openFolder), path, nullptr)) {
            note(path, QStringLiteral("添加成功！\n"));
            ++succeeded;
        } else {
            note(path, QStringLiteral("添加失败！(添加失败)\n"));
            ++failed;
        }
    }
    m_prompts->EndProgress();
    // arg() works on the literal alone, before it is appended, so a "%1" inside a reported path is
    // not replaced.
    report += QStringLiteral("共成功：%1个，失败：%2个").arg(succeeded).arg(failed);
    m_prompts->Inform(QStringLiteral("添加结果"), report);
    return succeeded > 0;
}

// --- status, progress, notices ----------------------------------------------------------------

void DbFileCabinetWidget::SetStatusStr(const QString &status)
{
    m_statusStr = status;
    emit onStatusChanged();
}

void DbFileCabinetWidget::ResetStatusStr()
{
    // The reading side's text asks the web service: it is made on the manager's call thread. One
    // at a time; a request meanwhile makes one more when it is there.
    if (m_statusPending) {
        m_statusAgain = true;
        return;
    }
    FileManagerDB *manager = m_manager.get();
    // RunLater's result becomes the pending flag, so a job that was not taken does not block later
    // requests. The answer is queued to this thread and cannot clear the flag before it is set
    // here.
    m_statusPending = manager->RunLater([this, manager] {
        const QString text = manager->GetStatusText();
        QMetaObject::invokeMethod(this, [this, text] { OnStatusText(text); }, Qt::QueuedConnection);
    });
}

void DbFileCabinetWidget::OnStatusText(const QString &text)
{
    // Must be cleared before ResetStatusStr is called below, which would otherwise only note
    // another request and start nothing.
    m_statusPending = false;
    SetStatusStr(text);
    if (m_statusAgain) {
        m_statusAgain = false;
        ResetStatusStr();
    }
}

bool DbFileCabinetWidget::IsShowAllFileUpdate() const
{
    return m_manager->CanUploadAll();
}

bool DbFileCabinetWidget::IsShowAllGoback() const
{
    return m_manager->CanGobackAll();
}

bool DbFileCabinetWidget::IsShowAddFile() const
{
    return m_manager->CanAddFile();
}

double DbFileCabinetWidget::GetProcess() const
{
    double done = 0;
    double total = 0;
    for (const QPair<long, long> &transfer : m_progress) {
        // In each pair, first is the file's size and second the part already transferred.
        total += transfer.first;
        done += transfer.second;
    }
    // The added 1 keeps the divisor above zero. Sizes 100 and 300 with 50 and 150 done give 200 /
    // 401, about 0.499. Finished transfers have left the map and no longer count.
    return m_progress.isEmpty() ? 0.0 : done / (1 + total);
}

void DbFileCabinetWidget::OnFileTransfer(qint64 dataId, QUuid id, qlonglong fileSize, qlonglong transSize)
{
    // A failed transfer reports no size: the file has no progress until it is transferred again.
    const bool failed = fileSize <= 0;
    if (failed) {
        // A failure of a transfer that is not in the map changes no progress, so nothing is
        // announced.
        if (m_progress.remove(id) == 0)
            return;
    } else if (transSize < fileSize) {
        m_progress.insert(id, qMakePair(long(fileSize), long(transSize)));
    } else {
        // A complete transfer is taken out rather than kept at its full size.
        m_progress.remove(id);
    }
    emit onProcessChanged();
    // Without a data id there is no row to look for; the overall progress has been announced
    // already.
    if (dataId == 0)
        return;
    // The row is missing when the file is not in the folder now shown, so this is a normal case.
    ZuQuickFileItem *row = m_fileModel->findItemByData(dataId);
    if (!row) {
        ZU_CABINET_DEBUG() << "error cant find file item";
        return;
    }
    // fileSize is above 0 whenever the division is made; 50 of 200 gives 0.25.
    row->SetProgressBar(failed ? 0.0 : double(transSize) / double(fileSize));
    row->SetHasProgressBar(!failed && transSize < fileSize);
}

void DbFileCabinetWidget::OnStatusBarChanged()
{
    ArmTimer(ResetStatusKey);
}

void DbFileCabinetWidget::OnTreeWarningCountChanged(qint64 treeId, long count)
{
    ZuQuickFileItem *root = m_folderModel->getRootItem();
    // A folder without a row in the tree is ignored. Otherwise the recount starts at the root,
    // since the new number also concerns the rows above.
    if (ZuQuickFileItem *row = m_folderModel->findItemByData(treeId)) {
        row->SetFileCountNum(int(count));
        root->Recount();
    }
}

void DbFileCabinetWidget::OnFileChanged(qint64)
{
    ArmTimer(RefreshListKey);
}

void DbFileCabinetWidget::OnFileAdded(qint64 treeId, qint64)
{
    // Changes in folders that are not open leave the list alone.
    const qint64 openFolder = OpenFolderId();
    if (openFolder && openFolder == treeId)
        ArmTimer(RefreshListKey);
}

void DbFileCabinetWidget::OnFileDeleted(qint64 treeId, qint64 dataId)
{
    // A deletion needs the same test: refresh only if the folder concerned is open.
    OnFileAdded(treeId, dataId);
}

// --- tips -------------------------------------------------------------------------------------

QString DbFileCabinetWidget::GetTips() const
{
    return m_currentFileId ? m_manager->GetFileTips(fileOf(m_currentFileId)) : QString();
}

QSize DbFileCabinetWidget::TipsBoxSize(const QString &tips)
{
    // An estimate by character count, not by font: the longest line sets the width, and two extra
    // lines are added to the height. "abc\nde" gives 3 * 16 = 48 by 4 * 16 = 64.
    const QStringList lines = tips.split(QLatin1Char('\n'));
    int longest = 0;
    for (const QString &line : lines)
        longest = qMax(longest, line.length());
    return QSize(TipsUnit * longest, TipsUnit * (lines.size() + 2));
}

int DbFileCabinetWidget::GetTipsWidth() const
{
    return m_currentFileId ? TipsBoxSize(GetTips()).width() : 0;
}

int DbFileCabinetWidget::GetTipsHeight() const
{
    return m_currentFileId ? TipsBoxSize(GetTips()).height() : 0;
}

void DbFileCabinetWidget::ResetTips()
{
    ZuQMLHelper *helper = ZuQMLHelper::instance();
    // This slot is connected to onTipsVisibleChanged, so it may be entered again when the tips are
    // hidden below; that call ends here.
    if (!helper->IsTipsVisible())
        return;
    if (m_currentFileId)
        emit onTipsChanged();
    else
        helper->setTipsVisible(false);
}

// --- events -----------------------------------------------------------------------------------

void DbFileCabinetWidget::keyPressEvent(QKeyEvent *event)
{
    // Control is tested as one bit, so Ctrl+Shift+A selects all as well.
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier))
        m_fileModel->SetSelAll();
    else if (event->key() == Qt::Key_Escape)
        m_fileModel->clearSelect();
    // Every key stays here: none goes on to the host's window.
    event->accept();
}

void DbFileCabinetWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_manager->CanAddFile())
        return;
    // Only the presence of addresses counts here; dropEvent sorts out which of them are local
    // files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void DbFileCabinetWidget::dropEvent(QDropEvent *event)
{
    // The order matters: CheckAdd shows a warning when no folder is open, and a drop without
    // addresses should not cause it.
    if (!event->mimeData()->hasUrls() || !CheckAdd())
        return;
    // Local files by their own paths ("/home/u/a b.txt" keeps its leading "/"); other addresses
    // name no file here and are skipped.
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        if (!path.isEmpty())
            paths.append(path);
    }
    // The drop is accepted even if no local path was found; in that case nothing is added and no
    // report is shown.
    event->acceptProposedAction();
    if (!paths.isEmpty() && AddFiles(paths))
        ArmTimer(RefreshListKey);
}

} // namespace file_browser
