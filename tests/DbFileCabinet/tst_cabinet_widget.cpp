// The cabinet widget on its scene, shown offscreen, over real reading and writing file managers,
// the test's web service and an Ice file server on loopback. The user acts through real mouse and
// key events on the scene's items (found by objectName) and through drops on the widget; the
// dialogs are answered by CabinetTestPrompts. Cases that need nothing to move end the workers
// first, so what they see is what they did.
#include "CabinetArchive.h"
#include "CabinetTestFiles.h"
#include "CabinetTestPrompts.h"
#include "CabinetTestServers.h"
#include "CabinetWorkFolder.h"
#include "CatalogTreeItem.h"
#include "DataBaseLocalMdb.h"
#include "DbFileCabinet.h"
#include "DbFileCabinetWidget.h"
#include "FileManagerDB.h"
#include "FlowTable.h"
#include "IDBTaskThread.h"
#include "QuickDriver.h"
#include "ZuDeclarativeView.h"
#include "ZuQMLHelper.h"
#include "ZuQuickFileItem.h"
#include "ZuQuickTreeFileModel.h"
#include "ZuSmartList.h"
#include "ZuTestWarningCapture.h"
#include "file_browser/FileTransferListener.h"
#include "file_browser/FileTransferListenerSender.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QQmlContext>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>

using namespace file_browser;
using namespace cabinettest;

namespace {

// Takes its list by value, so a temporary such as cellNames() can go straight in and a caller's
// list keeps its order. Used where a test cares which names are there and not in what order; where
// the order itself is the rule, the lists are compared without it.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Each test starts from a fresh work folder and fresh prompts made by init(), calls open() for the
// writing or the reading side, acts through the driver, and leaves the teardown to cleanup(). The
// servers alone live for the whole run. Expected values are read at three levels: the widget's
// getters, the items of the scene, and the database files or the web service, so a state that is
// right in one place and stale in another is noticed.
class TestCabinetWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void emptyClass();
    void hostWithoutChosenRenderer();
    void sceneLoadsWithoutWarnings_data();
    void sceneLoadsWithoutWarnings();
    void refusedReaderSaysWhy();
    void folderClicksListFolders();
    void doubleClickOpensTheFile();
    void showFlags_data();
    void showFlags();
    void keysSelectRowsOnly();
    void folderMenu();
    void rowSubmitUploads();
    void returnAsksAReason();
    void slowServiceFreezesNothing();
    void allButtons_data();
    void allButtons();
    void addButton();
    void dragEnter_data();
    void dragEnter();
    void drops_data();
    void drops();
    void cancelBeforeTheThirdOfFive();
    void progressArithmetic();
    void tipsBoxSize_data();
    void tipsBoxSize();
    void tipsOfTheFileUnderTheMouse();
    void relayKeepsOrderWithOneSender();
    void deletedWithNoticesQueued();
    void shutdownWhileTransferring_data();
    void shutdownWhileTransferring();

private:
    // Builds the widget of a side with the test's prompts and shows it; with still, its workers
    // are ended at once.
    void open(bool reader, bool still = true, qint64 maxFileSize = 1000);
    // Dereferences m_ui, so open() (or a test that builds its own driver) must have run before
    // this or one of the lookups below.
    QuickDriver &ui() { return *m_ui; }
    // Null when no row of the scene bears the name, which covers a folder whose parent is not
    // expanded. The item belongs to the scene and can go when the tree is rebuilt, so tests look
    // it up again after each action instead of keeping it.
    QQuickItem *treeRow(const QString &name) { return ui().Labelled(QStringLiteral("treeRow"), QStringLiteral("rowName"), name); }
    // Looks for the text as the cell shows it: "a" for a.txt while extensions are hidden, "a.txt"
    // once the extension switch is on.
    QQuickItem *cell(const QString &name) { return ui().Labelled(QStringLiteral("cell"), QStringLiteral("cellName"), name); }
    QStringList treeNames() { return ui().Labels(QStringLiteral("treeRow"), QStringLiteral("rowName")); }
    QStringList cellNames() { return ui().Labels(QStringLiteral("cell"), QStringLiteral("cellName")); }
    // Draws a frame first, so the answer reflects what the last action changed. False for an item
    // that is hidden, for one inside a hidden parent, and for one that is not found under the
    // given item at all.
    bool shown(const QString &objectName, QQuickItem *under = nullptr)
    {
        ui().Frame();
        const QQuickItem *item = ui().Find(objectName, under);
        return item && item->isVisible();
    }
    // Clicks the folder's name in the tree; true once it is the open folder.
    bool openFolder(const QString &name);
    QString openFolderName() const;
    qint64 openFolderHandle() const;
    ZuQuickFileItem *fileRow(const QString &name) const;
    // Adds a disk file of content to the open folder through the manager, gives it the status and
    // shows it in the list.
    qint64 addThroughManager(const QString &name, const QByteArray &content, int status);
    void dropUris(const QList<QByteArray> &uris);
    QStringList folderTitles(const QString &database, const QUuid &parent);

    // Outlives the per-test members: each work folder is built on these servers, so they start in
    // initTestCase() and end in cleanupTestCase(), after the last work folder is gone.
    std::unique_ptr<CabinetTestServers> m_servers;
    // The current directory of the process for the whole run, and the working directory of the
    // host process that hostWithoutChosenRenderer() starts.
    std::unique_ptr<QTemporaryDir> m_home;
    // Begins in init(), before the widget exists, so what the scene prints while it loads is
    // caught too.
    std::unique_ptr<zutest::ZuTestWarningCapture> m_warnings;
    std::unique_ptr<CabinetWorkFolder> m_work;
    // Shared with the widget: a test sets the answers here before it acts, and afterwards reads
    // what the widget asked, warned and reported. Most records are kept as "title|text".
    std::shared_ptr<CabinetTestPrompts> m_prompts;
    std::unique_ptr<DbFileCabinetWidget> m_widget;
    // Drives the view inside m_widget, so it has to be reset before the widget wherever a test
    // ends the widget itself.
    std::unique_ptr<QuickDriver> m_ui;
};

void TestCabinetWidget::initTestCase()
{
    m_servers = std::make_unique<CabinetTestServers>();
    QVERIFY2(m_servers->IsValid(), qPrintable(m_servers->Error()));
    // The icon cache stays in one folder for the whole run.
    m_home = std::make_unique<QTemporaryDir>();
    // Comes before the first use of the QML helper below, so that the helper already finds the
    // temporary folder as its current directory.
    QVERIFY(QDir::setCurrent(m_home->path()));
    ZuQMLHelper::instance();
}

void TestCabinetWidget::cleanupTestCase()
{
    m_servers.reset();
}

void TestCabinetWidget::init()
{
    // Set up first, so that everything after it in the test is covered.
    m_warnings = std::make_unique<zutest::ZuTestWarningCapture>();
    // Three folders serve all tests: Docs with the subfolder Sub, to tell folders from files in
    // one list, and Empty, for tests that compare the whole list after adding files.
    m_work = std::make_unique<CabinetWorkFolder>(*m_servers, QStringList{"Docs", "Docs/Sub", "Empty"});
    QVERIFY2(m_work->IsValid(), qPrintable(m_work->Error()));
    // The servers are shared by all tests, so what an earlier test stored, held or delayed must
    // not reach the next one.
    m_servers->Service().Clear();
    m_servers->FileServer().Log().pauseMs = 0;
    m_prompts = std::make_shared<CabinetTestPrompts>();
}

void TestCabinetWidget::cleanup()
{
    // Runs after failed tests as well. A transfer still held by rowSubmitUploads() would keep its
    // worker busy, so it is let go before the widget is taken down.
    m_servers->FileServer().Log().Release();
    m_ui.reset();
    m_widget.reset();
    // The workers may end a little after the widget is deleted. They are waited for before the
    // work folder with their databases and files is removed.
    QTRY_COMPARE(IDBTaskThread::LiveCount(), 0);
    m_servers->FileServer().Log().pauseMs = 0;
    m_work.reset();
    // Nothing the scene did may have warned.
    const QStringList qml = m_warnings->matching(QStringLiteral(".qml"));
    m_warnings.reset();
    // Compared last, because a failing QCOMPARE returns at once and would skip any teardown placed
    // after it.
    QCOMPARE(qml, QStringList());
}

void TestCabinetWidget::open(bool reader, bool still, qint64 maxFileSize)
{
    // The size limit goes in with the parameters. The default of 1000 bytes is what the size cases
    // of drops() are built around; tests that transfer real content pass 1 << 20, which is 1048576
    // bytes.
    m_widget = std::make_unique<DbFileCabinetWidget>(m_work->Param(reader, maxFileSize));
    // Set before the widget is shown and used, so that no real dialog can open and block the run.
    m_widget->SetPrompts(m_prompts);
    if (still)
        m_widget->CloseThreads();
    // A fixed size keeps positions given in numbers valid, such as the empty spot at (5, 500) that
    // showFlags() clicks.
    m_widget->resize(1000, 640);
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    m_ui = std::make_unique<QuickDriver>(m_widget->GetDeclarativeView());
    m_ui->Frame();
}

// Goes through the scene and then asks the model, so true means that the click travelled the whole
// way. False also when the folder has no row in the tree: Sub can be opened like this only while
// Docs is expanded.
bool TestCabinetWidget::openFolder(const QString &name)
{
    QQuickItem *row = treeRow(name);
    if (!row)
        return false;
    ui().Click(ui().Find(QStringLiteral("rowName"), row));
    return openFolderName() == name;
}

QString TestCabinetWidget::openFolderName() const
{
    const ZuQuickFileItem *folder = m_widget->GetFolderModel()->getCurrentItem();
    return folder ? folder->getFileName() : QString();
}

// The current folder's item data, which callers turn back into a CatalogTreeItem with FromHandle.
// Zero means that no folder is open, so a test opens one before it passes the handle on.
qint64 TestCabinetWidget::openFolderHandle() const
{
    const ZuQuickFileItem *folder = m_widget->GetFolderModel()->getCurrentItem();
    return folder ? folder->getItemData() : 0;
}

// Returns the first item of the open folder's list with exactly this name, or null. Names are
// without extension, so report.v1.docx is found as "report.v1". The pointer is the model's own and
// may go when the list is rebuilt.
ZuQuickFileItem *TestCabinetWidget::fileRow(const QString &name) const
{
    ZuQuickFileItem *root = m_widget->GetFileModel()->getRootItem();
    for (int i = 0; i < root->getItemCount(); ++i) {
        if (root->getItemByIndex(i)->getFileName() == name)
            return root->getItemByIndex(i);
    }
    return nullptr;
}

// Returns the new record's handle, or 0 when the manager refuses the file or its row does not
// appear in time. A folder must be open. Unlike StoreRecord, this takes the manager's own way in,
// so the file gets a real working copy that drops() can read back.
qint64 TestCabinetWidget::addThroughManager(const QString &name, const QByteArray &content, int status)
{
    FileManagerDB *manager = m_widget->GetManager();
    // The source lies in a subfolder of its own, so that a dropped file of the same name, as with
    // done.txt in drops(), is a different file on disk.
    const QString path = m_work->DiskFile(QStringLiteral("existing/") + name, content);
    if (!manager->AddFile(FromHandle<CatalogTreeItem>(openFolderHandle()), path, nullptr))
        return 0;
    m_widget->OnFileTreeUpdated();
    // Cuts at the last dot only, matching the row names: "report.v1.docx" gives "report.v1", not
    // "report".
    const QString baseName = QFileInfo(name).completeBaseName();
    if (!QTest::qWaitFor([&] { return fileRow(baseName) != nullptr; }))
        return 0;
    const qint64 handle = fileRow(baseName)->getItemData();
    DBFile *record = FromHandle<DBFile>(handle);
    // The old state has to be copied before the status changes, since the update below is given
    // both the record as it was and as it is now. The status is set in the record behind the row
    // and in the database, so the two agree.
    const DBFile before = *record;
    record->flowStatus = status;
    DataBaseLocalMdb(m_work->WriterDatabase(), QString(), QString()).UpdateDBFile(before, *record);
    return handle;
}

// Sends the drag as a file manager would: first the enter event, then the drop at the same point.
// sendEvent returns after the widget has handled the event, so the prompts can be read right after
// the call.
void TestCabinetWidget::dropUris(const QList<QByteArray> &uris)
{
    QMimeData data;
    // Written as raw bytes and not with setUrls(), so percent escapes and web addresses arrive
    // exactly as the test spelled them. Each address ends with CR LF, the last one too, as the
    // text/uri-list format has it; an empty list gives empty data.
    data.setData(QStringLiteral("text/uri-list"), uris.isEmpty() ? QByteArray() : uris.join("\r\n") + "\r\n");
    const QPoint point(m_widget->width() / 2, m_widget->height() / 2);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_widget.get(), &enter);
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_widget.get(), &drop);
}

// Reads the database file through a connection of its own, past the widget and its models, and so
// proves what was stored and not just what is displayed. A null parent id stands for the top
// level.
QStringList TestCabinetWidget::folderTitles(const QString &database, const QUuid &parent)
{
    const ZuSmartList<CatalogTreeItem> folders(
        DataBaseLocalMdb(database, QString(), QString()).GetTreeList(&parent, nullptr));
    QStringList titles;
    for (const CatalogTreeItem *folder : folders.list)
        titles.append(folder->title);
    return sorted(titles);
}

// Passes by compiling and running: the class can be made without arguments, copied and assigned.
void TestCabinetWidget::emptyClass()
{
    DbFileCabinet first;
    DbFileCabinet second(first);
    second = first;
}

// A host that chooses no Qt Quick backend (QT_QUICK_BACKEND unset) on a platform where no OpenGL
// context can be made: the widget draws with the software renderer by itself, and the host shows
// it and ends normally instead of being ended by Qt.
void TestCabinetWidget::hostWithoutChosenRenderer()
{
    // Needs a process of its own: the backend is chosen through the environment, and an abort by
    // Qt would otherwise end the whole test run with it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    // The older variable with which Qt Quick's backend can be chosen; left in place it would
    // decide for the host just as QT_QUICK_BACKEND does.
    environment.remove(QStringLiteral("QMLSCENE_DEVICE"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess host;
    host.setProcessEnvironment(environment);
    // Error output joins the normal output, so what Qt prints before ending the host appears in
    // the failure messages below.
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.setWorkingDirectory(m_home->path());
    host.start(QStringLiteral(ZU_CABINET_WIDGET_HOST), QStringList());
    // Allows three minutes in place of the 30 seconds that waitForFinished() grants by default.
    QVERIFY2(host.waitForFinished(180000), "the host did not end");
    const QString output = QString::fromLocal8Bit(host.readAll());
    // Both parts are needed: the exit code means something only when the process ended normally,
    // and a process killed by a signal or an abort is reported as a crash exit.
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(output));
    // A host that leaves early with code 0 would pass the line above; the printed words show that
    // it got as far as the scene.
    QVERIFY2(output.contains(QStringLiteral("scene shown")), qPrintable(output));
}

// --- the scene --------------------------------------------------------------------------------

void TestCabinetWidget::sceneLoadsWithoutWarnings_data()
{
    QTest::addColumn<bool>("reader");
    QTest::newRow("writer") << false;
    QTest::newRow("reader") << true;
}

void TestCabinetWidget::sceneLoadsWithoutWarnings()
{
    QFETCH(bool, reader);
    // The workers stay alive here, because the status line checked below is made on another
    // thread.
    open(reader, false);
    ZuDeclarativeView *view = m_widget->GetDeclarativeView();
    QCOMPARE(view->status(), QQuickWidget::Ready);
    QCOMPARE(view->source(), QUrl::fromLocalFile(m_work->FilePath(QStringLiteral("ZuSystem/FileBrowser.qml"))));
    QCOMPARE(view->rootObject()->objectName(), QStringLiteral("cabinet"));
    // The scene reaches C++ through these three context names, so each must lead to the very
    // object that the widget hands out and not to some other instance.
    QCOMPARE(view->rootContext()->contextProperty(QStringLiteral("ZU_FileGlobal")).value<QObject *>(), m_widget.get());
    QCOMPARE(view->rootContext()->contextProperty(QStringLiteral("ZU_FileTreeModel")).value<QObject *>(),
             m_widget->GetFolderModel());
    QCOMPARE(view->rootContext()->contextProperty(QStringLiteral("ZU_FileFolderModel")).value<QObject *>(),
             m_widget->GetFileModel());
    QCOMPARE(ui().Find(QStringLiteral("fileTree"))->width(), 200.0);
    QCOMPARE(ZuQMLHelper::instance()->GetIconSize(), 120);

    // The top-level folders, none open; the side's toolbar; the status line.
    QCOMPARE(treeNames(), (QStringList{"Docs", "Empty"}));
    QCOMPARE(openFolderName(), QString());
    QCOMPARE(cellNames(), QStringList());
    QCOMPARE(shown(QStringLiteral("addButton")), !reader);
    QCOMPARE(shown(QStringLiteral("uploadAllButton")), !reader);
    QCOMPARE(shown(QStringLiteral("gobackAllButton")), reader);
    QVERIFY(shown(QStringLiteral("refreshButton")));
    // With nothing selected, nothing transferred and no mouse over a file, the selection's
    // buttons, the progress bar and the tip are all hidden on both sides.
    for (const char *name : {"uploadButton", "gobackButton", "deleteButton", "statusProgress", "tips"})
        QVERIFY2(!shown(QLatin1String(name)), name);
    // The status text is made on the manager's call thread and shown when it is there.
    QTRY_VERIFY(!m_widget->GetStatusStr().isEmpty());
    QCOMPARE(ui().Text(nullptr, QStringLiteral("statusText")), m_widget->GetStatusStr());
    // An empty writing side has a known text with every count at zero. For the reading side only
    // the match between scene and getter above is checked.
    if (!reader) {
        QCOMPARE(m_widget->GetStatusStr(),
                 QStringLiteral("总共0个文件（0B），已经上传0个（0B），上传中0个（0B），未上传0个（0B）"));
    }
    // Stands at the end so that it covers loading, layout and the arrival of the status text
    // together.
    QCOMPARE(m_warnings->warnings(), QStringList());
}

void TestCabinetWidget::refusedReaderSaysWhy()
{
    // Ids that would lead the reading side's database out of its folder: nothing opens, the
    // widget works and says why.
    InitParam param = m_work->Param(true, 1000);
    // The user id becomes part of a path, and "../x" would climb out of the folder. The widget is
    // built by hand because open() offers no way to change this parameter.
    param.userId = QStringLiteral("../x");
    m_widget = std::make_unique<DbFileCabinetWidget>(param);
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
    m_ui = std::make_unique<QuickDriver>(m_widget->GetDeclarativeView());
    QVERIFY(!m_widget->GetManager()->IsOpen());
    QCOMPARE(treeNames(), QStringList());
    // The reason reaches the user through the normal status line, and no box is raised for it.
    QTRY_COMPARE(ui().Text(nullptr, QStringLiteral("statusText")), QStringLiteral("用户或模块标识无效，文件柜未打开"));
    // A cabinet that did not open leaves no worker running, although nobody called CloseThreads().
    QCOMPARE(IDBTaskThread::LiveCount(), 0);
}

void TestCabinetWidget::folderClicksListFolders()
{
    open(false);
    // The records go into the database after the widget is up. That is early enough, because a
    // folder's files are read when the folder is opened.
    m_work->StoreRecord(false, QStringLiteral("Docs"), QStringLiteral("a"), QStringLiteral("txt"), 0, 1);
    m_work->StoreRecord(false, QStringLiteral("Docs"), QStringLiteral("b"), QStringLiteral("pdf"), 2, 2);
    m_work->StoreRecord(false, QStringLiteral("Docs/Sub"), QStringLiteral("c"), QStringLiteral("txt"), 0, 3);

    QVERIFY(openFolder(QStringLiteral("Docs")));
    // Folders come before files in the list, and only the open folder's own level is shown: c lies
    // in Sub and is missing here.
    QCOMPARE(cellNames(), (QStringList{"Sub", "a", "b"}));
    QCOMPARE(treeNames(), (QStringList{"Docs", "Empty"})); // a click opens, it does not expand
    QVERIFY(openFolder(QStringLiteral("Empty")));
    QCOMPARE(cellNames(), QStringList());

    // A double click on a folder's cell opens that folder in the tree.
    QVERIFY(openFolder(QStringLiteral("Docs")));
    // Sub has no row in the tree at this point, so the double click must open it through the model
    // and not by way of a visible row.
    ui().DoubleClick(cell(QStringLiteral("Sub")));
    QCOMPARE(openFolderName(), QStringLiteral("Sub"));
    QCOMPARE(cellNames(), QStringList{"c"});

    // The extension switch shows the extensions.
    QVERIFY(openFolder(QStringLiteral("Docs")));
    ui().Click(ui().Find(QStringLiteral("extSwitch")));
    QCOMPARE(cellNames(), (QStringList{"Sub", "a.txt", "b.pdf"}));
}

void TestCabinetWidget::doubleClickOpensTheFile()
{
    open(false);
    const DBFile record = m_work->StoreRecord(false, QStringLiteral("Docs"), QStringLiteral("doc"),
                                              QStringLiteral("txt"), 0, 1);
    QVERIFY(openFolder(QStringLiteral("Docs")));
    ui().DoubleClick(cell(QStringLiteral("doc")));
    // The prompts note the path instead of starting a program. It has to be the manager's path for
    // the record's disk file name, not one built from the name on display.
    QCOMPARE(m_prompts->opened, QStringList{m_widget->GetManager()->GetDiskPath(record.GetDiskFileName())});
    QVERIFY(QFile::exists(m_prompts->opened.value(0)));
}

// --- selection --------------------------------------------------------------------------------

void TestCabinetWidget::showFlags_data()
{
    QTest::addColumn<bool>("reader");
    // Cells clicked in turn; "^" before a name holds Ctrl, "+" holds Shift.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<bool>("upload");
    QTest::addColumn<bool>("goback");
    QTest::addColumn<bool>("del");
    // The writer's list: Sub, new (0), back (-1), sending (1), sent (2); the reader's: got (2),
    // gone (-1).
    QTest::newRow("writer, not uploaded") << false << QStringList{"new"} << true << false << true;
    QTest::newRow("writer, returned") << false << QStringList{"back"} << true << false << true;
    QTest::newRow("writer, submitted") << false << QStringList{"sending"} << false << false << false;
    QTest::newRow("writer, uploaded") << false << QStringList{"sent"} << false << false << false;
    QTest::newRow("writer, ctrl adds a returned file") << false << QStringList{"new", "^back"} << true << false << true;
    QTest::newRow("writer, ctrl adds an uploaded file") << false << QStringList{"new", "^sent"} << false << false << false;
    QTest::newRow("writer, ctrl takes the only file away") << false << QStringList{"new", "^new"} << false << false << false;
    QTest::newRow("writer, shift to a returned file") << false << QStringList{"new", "+back"} << true << false << true;
    // Fails on the files in between as well as on the last: the range from new to sent takes in
    // sending (1) and sent (2), and one such file is enough to hide the buttons.
    QTest::newRow("writer, shift over a submitted file") << false << QStringList{"new", "+sent"} << false << false << false;
    QTest::newRow("writer, a folder alone") << false << QStringList{"Sub"} << false << false << false;
    // The range holds Sub, new and back. The folder is passed over and the two files allow upload
    // and delete, whereas the folder alone in the row above allows nothing.
    QTest::newRow("writer, shift from a folder") << false << QStringList{"Sub", "+back"} << true << false << true;
    QTest::newRow("reader, uploaded") << true << QStringList{"got"} << false << true << false;
    QTest::newRow("reader, returned") << true << QStringList{"gone"} << false << false << false;
    QTest::newRow("reader, ctrl adds a returned file") << true << QStringList{"got", "^gone"} << false << false << false;
}

void TestCabinetWidget::showFlags()
{
    QFETCH(bool, reader);
    QFETCH(QStringList, clicks);
    QFETCH(bool, upload);
    QFETCH(bool, goback);
    QFETCH(bool, del);
    open(reader);
    const QList<QPair<QString, int>> records = reader
        ? QList<QPair<QString, int>>{{"got", 2}, {"gone", -1}}
        : QList<QPair<QString, int>>{{"new", 0}, {"back", -1}, {"sending", 1}, {"sent", 2}};
    // The records are stored before Docs is opened, so that the one listing of the folder contains
    // them all.
    for (int i = 0; i < records.size(); ++i)
        m_work->StoreRecord(reader, QStringLiteral("Docs"), records[i].first, QStringLiteral("txt"), records[i].second, i + 1);
    QVERIFY(openFolder(QStringLiteral("Docs")));

    for (const QString &click : clicks) {
        const Qt::KeyboardModifiers modifiers = click.startsWith('^') ? Qt::ControlModifier
                                                : click.startsWith('+') ? Qt::ShiftModifier
                                                                        : Qt::NoModifier;
        // Takes the mark off: "^back" becomes a click on "back" with Ctrl held, while "new" is
        // used whole with no modifier.
        const QString name = modifiers == Qt::NoModifier ? click : click.mid(1);
        QQuickItem *target = cell(name);
        // Checked before the click, so a misspelt name in the data fails with that name instead of
        // passing a null item to the driver.
        QVERIFY2(target, qPrintable(name));
        ui().Click(target, Qt::LeftButton, modifiers);
    }
    // The widget's flags and the buttons in the scene are checked separately: the first shows that
    // the rule is right, the second that the scene was told of the change.
    QCOMPARE(m_widget->IsShowUpload(), upload);
    QCOMPARE(m_widget->IsShowGoback(), goback);
    QCOMPARE(m_widget->IsShowDel(), del);
    QCOMPARE(shown(QStringLiteral("uploadButton")), upload);
    QCOMPARE(shown(QStringLiteral("gobackButton")), goback);
    QCOMPARE(shown(QStringLiteral("deleteButton")), del);

    // A click on empty space clears the selection and the buttons.
    ui().Click(ui().Find(QStringLiteral("emptyArea")), Qt::LeftButton, Qt::NoModifier, QPointF(5, 500));
    QVERIFY(m_widget->GetFileModel()->GetSelectItems().isEmpty());
    QVERIFY(!m_widget->IsShowUpload() && !m_widget->IsShowGoback() && !m_widget->IsShowDel());
}

void TestCabinetWidget::keysSelectRowsOnly()
{
    open(false);
    m_work->StoreRecord(false, QStringLiteral("Docs"), QStringLiteral("a"), QStringLiteral("txt"), 0, 1);
    m_work->StoreRecord(false, QStringLiteral("Docs"), QStringLiteral("b"), QStringLiteral("txt"), 0, 2);
    QVERIFY(openFolder(QStringLiteral("Docs")));
    ui().Click(cell(QStringLiteral("a")));
    ZuQuickTreeFileModel *tree = m_widget->GetFolderModel();
    // The tree and the list can both hold a selection, so the tree's state is saved here and
    // compared at the end: keys meant for the list must leave it alone.
    const QList<QUuid> treeSelection = tree->GetSelectItems();
    const QUuid treeCurrent = tree->getCurSelItemID();
    // Reads the selection from the visible marks on the cells, so that a model that changed
    // without the scene following would show.
    const auto selectedCells = [this] {
        QStringList names;
        for (QQuickItem *item : ui().Delegates(QStringLiteral("cell"))) {
            if (ui().Find(QStringLiteral("cellSelection"), item)->isVisible())
                names.append(ui().Text(item, QStringLiteral("cellName")));
        }
        return names;
    };
    QCOMPARE(selectedCells(), QStringList{"a"});

    ui().Key(Qt::Key_B); // taken, does nothing
    QCOMPARE(selectedCells(), QStringList{"a"});
    ui().Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selectedCells(), (QStringList{"Sub", "a", "b"}));
    QCOMPARE(m_widget->GetFileModel()->GetSelectItems().size(), 3);
    // Sub is part of the selection now, and the buttons appear all the same because both files
    // have status 0.
    QVERIFY(m_widget->IsShowUpload() && m_widget->IsShowDel());
    ui().Key(Qt::Key_Escape);
    QCOMPARE(selectedCells(), QStringList());
    QVERIFY(!m_widget->IsShowUpload() && !m_widget->IsShowDel());

    QCOMPARE(tree->GetSelectItems(), treeSelection);
    QCOMPARE(tree->getCurSelItemID(), treeCurrent);
    QCOMPARE(openFolderName(), QStringLiteral("Docs"));
    QCOMPARE(treeNames(), (QStringList{"Docs", "Empty"}));
}

// --- folders ----------------------------------------------------------------------------------

void TestCabinetWidget::folderMenu()
{
    open(false);
    m_work->StoreRecord(false, QStringLiteral("Docs"), QStringLiteral("a"), QStringLiteral("txt"), 0, 1);
    const QUuid docs = m_work->FolderKey(QStringLiteral("Docs"));
    const QString db = m_work->WriterDatabase();
    // Returns the point where the menu is expected, in screen coordinates. It is worked out before
    // the click, since the item it is measured from may no longer exist afterwards.
    const auto rightClick = [this](const QString &folder) {
        QQuickItem *label = ui().Find(QStringLiteral("rowName"), treeRow(folder));
        const QPoint global = m_widget->mapToGlobal(ui().WidgetPoint(label));
        ui().Click(label, Qt::RightButton); // the tree may be rebuilt: label goes
        return global;
    };

    // No folder open: no menu.
    rightClick(QStringLiteral("Docs"));
    // The right click alone does not open the folder under the mouse; one must already be open for
    // the menu to come up.
    QCOMPARE(m_prompts->menuPositions.size(), 0);

    // "添加目录" with a chosen directory: a folder of its name under the open folder, which stays
    // open and shows it.
    QVERIFY(openFolder(QStringLiteral("Docs")));
    // The index of the entry the prompts will choose: 0 adds, 1 deletes, 2 modifies, and -1 stands
    // for a menu dismissed without a choice.
    m_prompts->action = 0;
    m_prompts->chosenFolder = m_work->FilePath(QStringLiteral("desktop/新目录"));
    const QPoint at = rightClick(QStringLiteral("Docs"));
    QCOMPARE(m_prompts->menuActions, (QStringList{"添加目录", "删除目录", "修改目录"}));
    QCOMPARE(m_prompts->menuPositions, QList<QPoint>{at});
    QCOMPARE(m_prompts->folderDialogs, QStringList{"Open Directory|/home"});
    // Checked in the database first and in the tree and the list afterwards. The new folder takes
    // the last part of the chosen path as its name, and Docs is now expanded, so Sub shows in the
    // tree too.
    QCOMPARE(folderTitles(db, docs), (QStringList{"Sub", "新目录"}));
    QCOMPARE(sorted(treeNames()), (QStringList{"Docs", "Empty", "Sub", "新目录"}));
    QCOMPARE(openFolderName(), QStringLiteral("Docs"));
    QCOMPARE(sorted(cellNames()), (QStringList{"Sub", "a", "新目录"}));

    // The dialog cancelled: nothing.
    m_prompts->chosenFolder.clear();
    rightClick(QStringLiteral("Docs"));
    // The second dialog did come up; it is the empty answer that keeps a folder from being added.
    QCOMPARE(m_prompts->folderDialogs.size(), 2);
    QCOMPARE(folderTitles(db, docs), (QStringList{"Sub", "新目录"}));

    // "删除目录" on a folder with contents: kept, without a box; "修改目录" and a dismissed menu
    // do nothing.
    for (const int action : {1, 2, -1}) {
        m_prompts->action = action;
        rightClick(QStringLiteral("Docs"));
        QCOMPARE(sorted(treeNames()), (QStringList{"Docs", "Empty", "Sub", "新目录"}));
    }
    QCOMPARE(folderTitles(db, QUuid()), (QStringList{"Docs", "Empty"}));
    // Still two, so none of the three actions asked for a directory by mistake.
    QCOMPARE(m_prompts->folderDialogs.size(), 2);
    QCOMPARE(m_prompts->warnings, QStringList());

    // "删除目录" on the empty new folder: gone, nothing is open.
    QVERIFY(openFolder(QStringLiteral("新目录")));
    m_prompts->action = 1;
    rightClick(QStringLiteral("新目录"));
    QCOMPARE(folderTitles(db, docs), QStringList{"Sub"});
    QCOMPARE(sorted(treeNames()), (QStringList{"Docs", "Empty"}));
    // Deleting the open folder leaves no folder open instead of moving to its parent, so the list
    // is emptied with it.
    QCOMPARE(openFolderName(), QString());
    QCOMPARE(cellNames(), QStringList());
}

// --- files ------------------------------------------------------------------------------------

void TestCabinetWidget::rowSubmitUploads()
{
    // The workers must run for a real transfer, and the 150000 bytes would be over the default
    // limit of 1000.
    open(false, false, 1 << 20);
    QVERIFY(openFolder(QStringLiteral("Docs")));
    // Random content hardly compresses, so the packed file stays large enough to travel in several
    // blocks, and there is a middle of the transfer to look at.
    const QString path = m_work->DiskFile(QStringLiteral("big.bin"), RandomBytes(150000, 7));
    dropUris({QUrl::fromLocalFile(path).toEncoded()});
    QCOMPARE(m_prompts->reports,
             QStringList{QStringLiteral("添加结果|文件：%1添加成功！\n共成功：1个，失败：0个").arg(path)});
    QTRY_VERIFY(cell(QStringLiteral("big")));
    QVERIFY(shown(QStringLiteral("rowUpload"), cell(QStringLiteral("big"))));
    QVERIFY(!shown(QStringLiteral("progressBar"), cell(QStringLiteral("big"))));

    // The file server holds the transfer after its first block until the bars are seen.
    ObservedDevice::Log &server = m_servers->FileServer().Log();
    // Blocks are counted from the current total, since the server is shared and earlier tests may
    // have moved it on.
    server.HoldFrom(server.blocks + 1);
    ui().Click(ui().Find(QStringLiteral("rowUpload"), cell(QStringLiteral("big"))));
    QCOMPARE(m_prompts->questions, QStringList()); // the working copy is unchanged
    // The count changes when the file is submitted, before the first progress arrives, which is
    // why the bars get a wait of their own below.
    QTRY_VERIFY(m_widget->GetStatusStr().contains(QStringLiteral("上传中1个")));
    // The row's bar and the overall bar while it travels, then uploaded.
    QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("progressBar"), cell(QStringLiteral("big")))
                                 && shown(QStringLiteral("statusProgress")),
                             30000);
    // Strictly between the ends: at 0 nothing would have arrived, and at 1 the hold would have
    // come too late to show anything.
    QVERIFY(fileRow(QStringLiteral("big"))->getProgressBar() > 0.0);
    QVERIFY(fileRow(QStringLiteral("big"))->getProgressBar() < 1.0);
    QVERIFY(m_widget->GetProcess() > 0.0 && m_widget->GetProcess() < 1.0);
    server.Release();
    // Waits for the status text first. It comes from another thread, and the row's bar and button
    // are checked only after it says that the file is uploaded.
    QTRY_VERIFY_WITH_TIMEOUT(m_widget->GetStatusStr().contains(QStringLiteral("已经上传1个")), 30000);
    QTRY_VERIFY(!shown(QStringLiteral("progressBar"), cell(QStringLiteral("big"))));
    QVERIFY(!shown(QStringLiteral("rowUpload"), cell(QStringLiteral("big"))));
    QVERIFY(!shown(QStringLiteral("statusProgress")));
    QCOMPARE(ui().Text(nullptr, QStringLiteral("statusText")), m_widget->GetStatusStr());

    // Its tip says so.
    ui().MoveTo(cell(QStringLiteral("big")));
    QTRY_VERIFY(shown(QStringLiteral("tips")));
    QVERIFY(m_widget->GetTips().contains(QStringLiteral("状态：已上传")));
    QCOMPARE(ui().Find(QStringLiteral("tips"))->property("show_Tip").toString(), m_widget->GetTips());
}

void TestCabinetWidget::returnAsksAReason()
{
    // A file the writing side uploaded: on the web service and the file server.
    const QString source = m_work->DiskFile(QStringLiteral("report.txt"), "report content");
    // The record has to describe the content that is really packed, so both are made from the same
    // text. The archive is stored under the record's disk file name, where the reading side will
    // look for it.
    DBFile file = RecordFor("report content");
    file.catalogTreeGuid = m_work->FolderKey(QStringLiteral("Docs"));
    file.fileName = QStringLiteral("report");
    QByteArray archive;
    QString message;
    QVERIFY2(CabinetArchive::Pack(source, &archive, &message), qPrintable(message));
    QVERIFY(WriteFile(m_servers->FileServerRoot() + QLatin1Char('/') + file.GetDiskFileName(), archive));
    m_servers->Service().PutFile(file);

    // The reading side brings it into the open folder by itself.
    open(true, false);
    QVERIFY(openFolder(QStringLiteral("Docs")));
    QTRY_VERIFY_WITH_TIMEOUT(cell(QStringLiteral("report")), 30000);
    QVERIFY(shown(QStringLiteral("rowGoback"), cell(QStringLiteral("report"))));
    // Finds the button anew for each click, since the list may have been rebuilt in between.
    const auto clickReturn = [this] { ui().Click(ui().Find(QStringLiteral("rowGoback"), cell(QStringLiteral("report")))); };
    // Asks the service and not the widget: a return counts only once the service holds the new
    // status.
    const auto webStatus = [&] { return m_servers->Service().Files().value(file.keyGuid).flowStatus; };

    // Three answers in turn. Cancelling the box ends the matter silently; accepting it empty
    // brings a warning and changes nothing on the service; a given reason carries the return
    // through.
    m_prompts->textAccepted = false;
    clickReturn();
    QCOMPARE(m_prompts->textInputs, QStringList{"退回理由|请输入退回理由:"});
    QCOMPARE(m_prompts->warnings, QStringList());

    m_prompts->textAccepted = true;
    m_prompts->text.clear();
    clickReturn();
    QCOMPARE(m_prompts->textInputs.size(), 2);
    QCOMPARE(m_prompts->warnings, QStringList{"退回失败|退回理由不能为空"});
    QCOMPARE(webStatus(), int(DBFile::StatusUploaded));
    QCOMPARE(m_servers->Service().FlowTables(file.keyGuid).size(), 0);

    m_prompts->text = QStringLiteral("缺页");
    clickReturn();
    QCOMPARE(m_prompts->textInputs.size(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(webStatus(), int(DBFile::StatusReturned), 30000);
    const QList<FlowTable> history = m_servers->Service().FlowTables(file.keyGuid);
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.first().reason, QStringLiteral("缺页"));
    QTRY_VERIFY(cell(QStringLiteral("report")) && !shown(QStringLiteral("rowGoback"), cell(QStringLiteral("report"))));
    // Still the one warning about the empty reason, so the successful return raised none.
    QCOMPARE(m_prompts->warnings.size(), 1);
}

void TestCabinetWidget::slowServiceFreezesNothing()
{
    // The reading side has a file; the service has a newer version of it.
    const InitParam param = m_work->Param(true, 1000);
    // The reading side's record is stored before any widget has made a database, so the folder and
    // a copy of the template are put in place first. QFile::copy does not create missing
    // directories.
    QVERIFY(QDir().mkpath(m_work->FilePath(QStringLiteral("downloadfiles"))));
    QVERIFY(QFile::copy(param.templateMdbPath, m_work->ReaderDatabase()));
    DBFile file = m_work->StoreRecord(true, QStringLiteral("Docs"), QStringLiteral("doc"), QStringLiteral("txt"),
                                      DBFile::StatusUploaded, 1);
    // Only the service's copy is changed, so the two sides now differ in content mark and right
    // code, and the reading side has a reason to ask for the history.
    file.md5 = Md5Of("doc, second version");
    file.rightCode = 5;
    FakeCabinetService &service = m_servers->Service();
    service.PutFile(file);
    // The history call that follows the stored record never comes back.
    service.SetHeld({QStringLiteral("GetFlowTables")});
    open(true, false);
    QVERIFY(openFolder(QStringLiteral("Docs")));
    QTRY_VERIFY(cell(QStringLiteral("doc")));
    // From here on one worker is known to sit in a call without an answer, and the checks below
    // run against that state.
    QTRY_VERIFY_WITH_TIMEOUT(service.Calls(QStringLiteral("GetFlowTables")) > 0, 30000);

    // From now on every call is answered after 30 s, and gives up after 3.
    constexpr int TimeoutMs = 3000;
    service.SetDelay(30000);
    m_widget->GetManager()->SetWebTimeout(TimeoutMs);
    QElapsedTimer clock;

    // Opening waits for nobody.
    clock.start();
    ui().DoubleClick(cell(QStringLiteral("doc")));
    const qint64 opening = clock.elapsed();
    // One second is far less than the three a single call needs to give up, so any wait for the
    // service on the user's thread would show here.
    QVERIFY2(opening < 1000, qPrintable(QStringLiteral("opening took %1 ms").arg(opening)));
    QCOMPARE(m_prompts->opened, QStringList{m_widget->GetManager()->GetDiskPath(file.GetDiskFileName())});

    // A return neither: it fails when the service gives up, and the user is told.
    m_prompts->text = QStringLiteral("缺页");
    clock.restart();
    ui().Click(ui().Find(QStringLiteral("rowGoback"), cell(QStringLiteral("doc"))));
    const qint64 returning = clock.elapsed();
    QVERIFY2(returning < 1000, qPrintable(QStringLiteral("the return took %1 ms").arg(returning)));
    // The click returned long before; this warning comes later from the failed call, so the check
    // waits and allows well over one timeout.
    QTRY_COMPARE_WITH_TIMEOUT(m_prompts->warnings, QStringList{"退回失败|文件：doc.txt退回失败！"}, 20000);
    // A return that the service never confirmed leaves the local record uploaded, so the user can
    // try again.
    QCOMPARE(DataBaseLocalMdb(m_work->ReaderDatabase(), QString(), QString()).GetDBFile(file.keyGuid, nullptr)->flowStatus,
             int(DBFile::StatusUploaded));

    // Nor the status line, which says the service could not be reached.
    clock.restart();
    m_widget->ResetStatusStr();
    QVERIFY(clock.elapsed() < 1000);
    QTRY_VERIFY_WITH_TIMEOUT(m_widget->GetStatusStr().endsWith(QStringLiteral("（网络调用失败）")), 20000);
    QCOMPARE(ui().Text(nullptr, QStringLiteral("statusText")), m_widget->GetStatusStr());

    // Ending the cabinet waits for no answer.
    m_widget->ResetStatusStr();
    clock.restart();
    m_widget->CloseThreads();
    // Ended here and not in cleanup(), so that deleting the widget is part of the measured time.
    // The driver goes first because it works on the widget's view.
    m_ui.reset();
    m_widget.reset();
    const qint64 ending = clock.elapsed();
    // Less than one timeout: ending that waited for even a single call to give up would take about
    // three seconds and fail.
    QVERIFY2(ending < TimeoutMs, qPrintable(QStringLiteral("ending took %1 ms").arg(ending)));
    qInfo("opening %lld ms, return %lld ms, ending %lld ms", opening, returning, ending);
}

void TestCabinetWidget::allButtons_data()
{
    QTest::addColumn<bool>("reader");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<int>("status");
    // Status 1 and not 2, because the workers are ended: the file is submitted for upload, and
    // nothing carries it any further.
    QTest::newRow("upload all, yes") << false << true << QString() << QStringList()
                                     << QStringList{"上传结果|上传1个文件，成功1个，失败0个"} << 1;
    QTest::newRow("upload all, no") << false << false << QString() << QStringList() << QStringList() << 0;
    QTest::newRow("return all, reason") << true << true << "重复" << QStringList()
                                        << QStringList{"上传结果|退回1个文件，成功1个，失败0个"} << -1;
    QTest::newRow("return all, cancelled") << true << false << QString() << QStringList() << QStringList() << 2;
    // An accepted but empty reason differs from a cancelled box only by its warning; in both cases
    // the file stays uploaded with status 2 and no report is made.
    QTest::newRow("return all, empty") << true << true << QString() << QStringList{"退回失败|退回理由不能为空"}
                                       << QStringList() << 2;
}

void TestCabinetWidget::allButtons()
{
    QFETCH(bool, reader);
    QFETCH(bool, accepted);
    QFETCH(QString, reason);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, reports);
    QFETCH(int, status);
    open(reader);
    const DBFile record = m_work->StoreRecord(reader, QStringLiteral("Docs"), QStringLiteral("one"),
                                              QStringLiteral("txt"), reader ? 2 : 0, 1);
    // The service knows the file as well, since a return has to change it there.
    m_servers->Service().PutFile(record);
    QVERIFY(openFolder(QStringLiteral("Docs")));
    // Both answers are set because the sides ask differently: the writing side with a yes or no
    // question, the reading side with a box for the reason.
    m_prompts->yes = accepted;
    m_prompts->textAccepted = accepted;
    m_prompts->text = reason;

    ui().Click(ui().Find(reader ? QStringLiteral("gobackAllButton") : QStringLiteral("uploadAllButton")));
    if (reader) {
        QCOMPARE(m_prompts->textInputs, QStringList{"退回理由|请输入退回理由:"});
        QCOMPARE(m_prompts->questions, QStringList());
    } else {
        QCOMPARE(m_prompts->questions, QStringList{"确认操作|确认上传所有文件吗？"});
    }
    QCOMPARE(m_prompts->warnings, warnings);
    // Returns are made on the manager's call thread: their report comes when they are done.
    QTRY_COMPARE(m_prompts->reports, reports);
    // Read back from the database of the side under test; the unique_ptr takes over the record
    // that GetDBFile returns.
    const std::unique_ptr<DBFile> stored(
        DataBaseLocalMdb(reader ? m_work->ReaderDatabase() : m_work->WriterDatabase(), QString(), QString())
            .GetDBFile(record.keyGuid, nullptr));
    QCOMPARE(stored->flowStatus, status);
}

void TestCabinetWidget::addButton()
{
    open(false);
    const QString path = m_work->DiskFile(QStringLiteral("x.txt"), "x");
    // A file is ready from the start, so if the button went on without an open folder, the
    // addition would be seen in the reports.
    m_prompts->chosenFile = path;
    QQuickItem *add = ui().Find(QStringLiteral("addButton"));
    ui().Click(add);
    QCOMPARE(m_prompts->warnings, QStringList{"禁止添加|请选择一个目录！"});
    QCOMPARE(m_prompts->reports, QStringList());

    QVERIFY(openFolder(QStringLiteral("Empty")));
    m_prompts->chosenFile.clear(); // the dialog cancelled
    ui().Click(add);
    QCOMPARE(m_prompts->reports, QStringList());
    m_prompts->chosenFile = path;
    ui().Click(add);
    QCOMPARE(m_prompts->reports, QStringList{QStringLiteral("添加结果|文件：%1添加成功！\n共成功：1个，失败：0个").arg(path)});
    QTRY_COMPARE(cellNames(), QStringList{"x"});
    // The count has not moved since the first click: neither the cancelled dialog nor the
    // successful addition warned.
    QCOMPARE(m_prompts->warnings.size(), 1);
}

// --- drops ------------------------------------------------------------------------------------

void TestCabinetWidget::dragEnter_data()
{
    QTest::addColumn<bool>("reader");
    QTest::addColumn<bool>("urls");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("writer, addresses") << false << true << true;
    QTest::newRow("writer, text") << false << false << false;
    // The reading side takes no drops, whatever is dragged onto it; the writing side takes
    // addresses but not plain text.
    QTest::newRow("reader, addresses") << true << true << false;
}

void TestCabinetWidget::dragEnter()
{
    QFETCH(bool, reader);
    QFETCH(bool, urls);
    QFETCH(bool, accepted);
    open(reader);
    QMimeData data;
    if (urls)
        data.setUrls({QUrl::fromLocalFile(m_work->DiskFile(QStringLiteral("a.txt"), "a"))});
    else
        data.setText(QStringLiteral("a.txt"));
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts as refused, so an accepted event can only be the widget's doing.
    enter.setAccepted(false);
    QApplication::sendEvent(m_widget.get(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);

    // A drop with no open folder adds nothing.
    if (!reader && urls) {
        // The drag itself is accepted without an open folder; the refusal comes at the drop, with
        // the same warning as the add button gives.
        QDropEvent drop(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_widget.get(), &drop);
        QCOMPARE(m_prompts->warnings, QStringList{"禁止添加|请选择一个目录！"});
        QCOMPARE(m_prompts->reports, QStringList());
    }
}

void TestCabinetWidget::drops_data()
{
    // Files already in the open folder ("name.ext:status"), files made on the desktop
    // ("name=size"), what is dropped (a desktop file's name, dropped as its file address, or an
    // address as it is, "$" standing for the desktop folder), the report ("$" again; empty: none)
    // and the folder's files afterwards.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("absolute paths with spaces and other scripts")
        << QStringList() << QStringList{"my report.txt=5", "报告 一.txt=5"} << QStringList{"my report.txt", "报告 一.txt"}
        << "文件：$/my report.txt添加成功！\n文件：$/报告 一.txt添加成功！\n共成功：2个，失败：0个"
        << QStringList{"my report", "报告 一"};
    // %20 stands for a space and %E4%B8%AD for the UTF-8 bytes of 中, so the address must be
    // decoded before the file is looked for, and the report shows the decoded path.
    QTest::newRow("file address with percent escapes")
        << QStringList() << QStringList{"a b中.txt=3"} << QStringList{"file://$/a%20b%E4%B8%AD.txt"}
        << "文件：$/a b中.txt添加成功！\n共成功：1个，失败：0个" << QStringList{"a b中"};
    // A web address gets no line in the report and counts as neither success nor failure, so one
    // file of two dropped gives a total of one.
    QTest::newRow("web address skipped")
        << QStringList() << QStringList{"c.txt=1"} << QStringList{"http://127.0.0.1:9/c.txt", "c.txt"}
        << "文件：$/c.txt添加成功！\n共成功：1个，失败：0个" << QStringList{"c"};
    // With nothing left after skipping, no report is shown at all, not even one with zeros.
    QTest::newRow("only a web address") << QStringList() << QStringList() << QStringList{"http://127.0.0.1:9/c.txt"}
                                        << QString() << QStringList();
    // Name and extension are compared without regard to case. The file keeps its row under the old
    // name "report" and only its content changes.
    QTest::newRow("same name in another case replaces")
        << QStringList{"report.docx:0"} << QStringList{"Report.DOCX=4"} << QStringList{"Report.DOCX"}
        << "文件：$/Report.DOCX修改成功！\n共成功：1个，失败：0个" << QStringList{"report"};
    // The whole name decides, not the part before the first dot, so v1 and v2 are two files.
    QTest::newRow("another version joins")
        << QStringList{"report.v1.docx:0"} << QStringList{"report.v2.docx=4"} << QStringList{"report.v2.docx"}
        << "文件：$/report.v2.docx添加成功！\n共成功：1个，失败：0个" << QStringList{"report.v1", "report.v2"};
    // The limit is inclusive: 1000 bytes pass, and the next row shows that 1001 do not.
    QTest::newRow("exactly the largest size") << QStringList() << QStringList{"max.bin=1000"} << QStringList{"max.bin"}
                                              << "文件：$/max.bin添加成功！\n共成功：1个，失败：0个" << QStringList{"max"};
    QTest::newRow("one byte more")
        << QStringList() << QStringList{"big.bin=1001"} << QStringList{"big.bin"}
        << "文件：$/big.bin添加失败！(文件过大-最大1000B)\n共成功：0个，失败：1个" << QStringList();
    // The limit holds for replacements too, and a refused one leaves the old file in its row with
    // its old content.
    QTest::newRow("replacement one byte more")
        << QStringList{"big.bin:0"} << QStringList{"BIG.bin=1001"} << QStringList{"BIG.bin"}
        << "文件：$/BIG.bin修改失败！(文件过大-最大1000B)\n共成功：0个，失败：1个" << QStringList{"big"};
    // A file with status 2 may not be replaced; the report gives that reason and the row stays.
    QTest::newRow("replacement of an uploaded file")
        << QStringList{"done.txt:2"} << QStringList{"done.txt=3"} << QStringList{"done.txt"}
        << "文件：$/done.txt修改失败！（文件禁止修改）\n共成功：0个，失败：1个" << QStringList{"done"};
    // The address is well formed but leads to no file on disk, so it is reported as a failure and
    // not skipped like a web address.
    QTest::newRow("missing file") << QStringList() << QStringList() << QStringList{"file://$/gone.txt"}
                                  << "文件：$/gone.txt添加失败！(添加失败)\n共成功：0个，失败：1个" << QStringList();
}

void TestCabinetWidget::drops()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, files);
    QFETCH(QStringList, dropped);
    QFETCH(QString, report);
    QFETCH(QStringList, cells);
    open(false);
    QVERIFY(openFolder(QStringLiteral("Empty")));
    QMap<QString, QByteArray> before;
    for (const QString &entry : existing) {
        const QString name = entry.section(':', 0, 0);
        // "report.docx:0" is split at the colon into the name and the status. A result of 0 means
        // that the file could not be set up, and the test stops there.
        QVERIFY(addThroughManager(name, "old", entry.section(':', 1).toInt()));
        // Keyed by the row's name without extension, which is how the file is looked up again
        // after the drop.
        before.insert(QFileInfo(name).completeBaseName(), "old");
    }
    const QString desktop = m_work->FilePath(QStringLiteral("desktop"));
    for (const QString &entry : files)
        m_work->DiskFile(entry.section('=', 0, 0), QByteArray(entry.section('=', 1).toInt(), 'x'));
    QList<QByteArray> uris;
    for (const QString &entry : dropped) {
        // An entry with "://" is passed on as written, with only "$" filled in, so its percent
        // escapes survive. Any other entry is a plain name and is encoded by QUrl.
        uris.append(entry.contains(QStringLiteral("://")) ? QString(entry).replace('$', desktop).toUtf8()
                                                           : QUrl::fromLocalFile(desktop + '/' + entry).toEncoded());
    }

    dropUris(uris);
    QCOMPARE(m_prompts->reports, report.isEmpty() ? QStringList()
                                                   : QStringList{"添加结果|" + QString(report).replace('$', desktop)});
    QCOMPARE(m_prompts->warnings, QStringList());
    // The report is there as soon as the drop returns, while the list follows a little later.
    QTRY_COMPARE(sorted(cellNames()), sorted(cells));
    // A replaced file has the dropped content as its working copy.
    for (const QString &name : before.keys()) {
        const ZuQuickFileItem *row = fileRow(name);
        QVERIFY(row);
        const bool replaced = report.contains(QStringLiteral("修改成功"));
        // The old content "old" has 3 bytes, and the file that replaces it in the data has 4. A
        // new replacing row must therefore also use 4 bytes to fit this check.
        QCOMPARE(ReadFile(row->getFilePath()).size(), replaced ? 4 : 3);
    }
}

void TestCabinetWidget::cancelBeforeTheThirdOfFive()
{
    open(false);
    QVERIFY(openFolder(QStringLiteral("Empty")));
    QList<QByteArray> uris;
    QStringList paths;
    for (int i = 1; i <= 5; ++i) {
        paths.append(m_work->DiskFile(QStringLiteral("f%1.txt").arg(i), "f"));
        uris.append(QUrl::fromLocalFile(paths.last()).toEncoded());
    }
    // Counted from zero: the files at 0 and 1 are added, and the cancel is seen before the one at
    // 2, the third.
    m_prompts->cancelAt = 2;
    dropUris(uris);
    QCOMPARE(m_prompts->progressCounts, QList<int>{5});
    // Five less two leaves the 3 files named as cancelled; they count as neither successes nor
    // failures. The two-argument arg() fills both places in one pass, so a path that contained a
    // percent sign and a digit would not be filled again.
    QCOMPARE(m_prompts->reports,
             QStringList{QStringLiteral("添加结果|文件：%1添加成功！\n文件：%2添加成功！\n3个文件取消共成功：2个，失败：0个")
                             .arg(paths[0], paths[1])});
    QTRY_COMPARE(sorted(cellNames()), (QStringList{"f1", "f2"}));
}

// --- progress and tips ------------------------------------------------------------------------

void TestCabinetWidget::progressArithmetic()
{
    open(false);
    m_work->StoreRecord(false, QStringLiteral("Docs"), QStringLiteral("a"), QStringLiteral("txt"), 0, 1);
    QVERIFY(openFolder(QStringLiteral("Docs")));
    ZuQuickFileItem *row = fileRow(QStringLiteral("a"));
    const qint64 handle = row->getItemData();
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    QVERIFY(!m_widget->IsShowProcess());
    QCOMPARE(m_widget->GetProcess(), 0.0);

    m_widget->OnFileTransfer(0, first, 99, 50);
    // The sum of what has arrived over one more than the sum of the sizes. The added 1 keeps the
    // division defined when there are no sizes, and the sizes here are chosen to give round
    // results.
    QCOMPARE(m_widget->GetProcess(), 0.5); // 50 / (1 + 99)
    QVERIFY(shown(QStringLiteral("statusProgress")));
    // Starts only now, so the change made by the first notice is not counted.
    QSignalSpy processChanged(m_widget.get(), &DbFileCabinetWidget::onProcessChanged);
    m_widget->OnFileTransfer(0, QUuid::createUuid(), 0, 0); // a failure of a file without progress
    QCOMPARE(m_widget->GetProcess(), 0.5);
    QCOMPARE(processChanged.count(), 0);

    m_widget->OnFileTransfer(handle, second, 200, 50);
    // Both files together: 50 + 50 arrived, over 1 + 99 + 200. The row's own bar has no added 1
    // and shows 50 / 200.
    QCOMPARE(m_widget->GetProcess(), 100.0 / 300.0);
    QCOMPARE(row->getProgressBar(), 0.25);
    QVERIFY(row->hasProgressBar());
    QVERIFY(shown(QStringLiteral("progressBar"), cell(QStringLiteral("a"))));

    // A failure (reported without a size) clears the file's progress, overall and in its row,
    // until it is transferred again.
    m_widget->OnFileTransfer(handle, second, 0, 0);
    QCOMPARE(m_widget->GetProcess(), 0.5);
    QCOMPARE(row->getProgressBar(), 0.0);
    QVERIFY(!row->hasProgressBar());
    QVERIFY(!shown(QStringLiteral("progressBar"), cell(QStringLiteral("a"))));
    m_widget->OnFileTransfer(0, first, 0, 0);
    QVERIFY(!m_widget->IsShowProcess());
    QVERIFY(!shown(QStringLiteral("statusProgress")));
    m_widget->OnFileTransfer(0, first, 99, 50);
    m_widget->OnFileTransfer(handle, second, 200, 50);
    QCOMPARE(m_widget->GetProcess(), 100.0 / 300.0);
    QVERIFY(row->hasProgressBar());

    // Done: out of the overall progress; the bar full, and hidden.
    m_widget->OnFileTransfer(handle, second, 200, 200);
    QCOMPARE(m_widget->GetProcess(), 0.5);
    QCOMPARE(row->getProgressBar(), 1.0);
    QVERIFY(!row->hasProgressBar());
    QVERIFY(!shown(QStringLiteral("progressBar"), cell(QStringLiteral("a"))));

    // A file that is not in the list: counted, and noted.
    QTest::ignoreMessage(QtDebugMsg, "error cant find file item");
    m_widget->OnFileTransfer(handle + 8, QUuid::createUuid(), 10, 5);
    // 50 + 5 arrived, over 1 + 99 + 10. The overall sum goes by the transfer's id and does not
    // need a row in the list.
    QCOMPARE(m_widget->GetProcess(), 55.0 / 110.0);

    m_widget->OnFileTransfer(0, first, 99, 99);
    QTest::ignoreMessage(QtDebugMsg, "error cant find file item");
    // A finished notice under an id that was never counted removes nothing. The first file is
    // done, so only the unlisted one remains: 5 / (1 + 10).
    m_widget->OnFileTransfer(handle + 8, QUuid(), 10, 10);
    QVERIFY(m_widget->IsShowProcess());
    QCOMPARE(m_widget->GetProcess(), 5.0 / 11.0);
}

void TestCabinetWidget::tipsBoxSize_data()
{
    QTest::addColumn<QString>("tips");
    QTest::addColumn<QSize>("size");
    // 16 per character of the longest line, and 16 per line plus 32: "three" gives 5 * 16 = 80,
    // and three lines give 3 * 16 + 32 = 80.
    QTest::newRow("three lines") << "one\ntwo\nthree" << QSize(80, 80);
    QTest::newRow("twenty characters") << "文件更新日期12345678901234" << QSize(320, 48);
    QTest::newRow("empty lines count") << "a\n\n\nb" << QSize(16, 96);
    // Empty text still counts as one line, so the height is 16 + 32 = 48 with no width.
    QTest::newRow("empty") << QString() << QSize(0, 48);
}

void TestCabinetWidget::tipsBoxSize()
{
    QFETCH(QString, tips);
    QFETCH(QSize, size);
    QCOMPARE(DbFileCabinetWidget::TipsBoxSize(tips), size);
}

void TestCabinetWidget::tipsOfTheFileUnderTheMouse()
{
    open(false);
    m_work->StoreRecord(false, QStringLiteral("Docs"), QStringLiteral("plain"), QStringLiteral("txt"), 0, 1);
    const DBFile back = m_work->StoreRecord(false, QStringLiteral("Docs"), QStringLiteral("back"),
                                            QStringLiteral("txt"), -1, 2);
    const FlowTable entry(back.keyGuid, QDateTime::currentDateTime(), QStringLiteral("缺页"), 0);
    // The history goes in before the folder is opened, so it is there when the tip is made.
    DataBaseLocalMdb(m_work->WriterDatabase(), QString(), QString()).InsertFlowTable(entry);
    QVERIFY(openFolder(QStringLiteral("Docs")));
    QCOMPARE(m_widget->GetTipsHeight(), 0);

    // A file without history: three lines, as wide as the date line.
    ui().MoveTo(cell(QStringLiteral("plain")));
    QTRY_VERIFY(shown(QStringLiteral("tips")));
    const QString plain = m_widget->GetTips();
    QVERIFY(plain.startsWith(QStringLiteral("文件更新日期：")));
    QVERIFY(plain.endsWith(QStringLiteral("状态：未上传")));
    QCOMPARE(m_widget->GetTipsHeight(), 80);
    // The date line is the longest of the three, so it sets the width at 16 per character, by the
    // same rule as in tipsBoxSize().
    QCOMPARE(m_widget->GetTipsWidth(), 16 * plain.section('\n', 0, 0).length());
    QQuickItem *tips = ui().Find(QStringLiteral("tips"));
    QCOMPARE(tips->property("show_Tip").toString(), plain);
    QCOMPARE(tips->height(), 80.0);

    // With one return: two lines more.
    ui().MoveTo(cell(QStringLiteral("back")));
    QTRY_VERIFY(shown(QStringLiteral("tips")));
    QVERIFY(m_widget->GetTips().endsWith(QStringLiteral(" 退回，原因：缺页")));
    // Five lines: 5 * 16 + 32 = 112.
    QCOMPARE(m_widget->GetTipsHeight(), 112);

    // A folder has no tip: when the helper's wait runs out there, the tip is switched off again.
    ui().MoveTo(cell(QStringLiteral("Sub")));
    QCOMPARE(m_widget->GetTips(), QString());
    // Without a tip the widget reports no height at all, although the size rule alone would give
    // 48 for empty text.
    QCOMPARE(m_widget->GetTipsHeight(), 0);
    // Does at once what the helper does when its wait is over, so the test need not wait for it.
    ZuQMLHelper::instance()->setTipsVisible(true);
    QVERIFY(!ZuQMLHelper::instance()->IsTipsVisible());
    QVERIFY(!shown(QStringLiteral("tips")));
}

// --- the relay and shutdown -------------------------------------------------------------------

void TestCabinetWidget::relayKeepsOrderWithOneSender()
{
    open(false);
    m_work->StoreRecord(false, QStringLiteral("Docs"), QStringLiteral("a"), QStringLiteral("txt"), 0, 1);
    QVERIFY(openFolder(QStringLiteral("Docs")));
    ZuQuickFileItem *row = fileRow(QStringLiteral("a"));
    const qint64 handle = row->getItemData();
    QList<double> seen;
    // Notes the bar's value at each signal, so the order of delivery can be checked afterwards.
    connect(row, &ZuQuickTreeItem_AFile::ProgressChanged, this, [&] { seen.append(row->getProgressBar()); });

    constexpr int Notices = 10000;
    const int senders = FileTransferListenerSender::LiveCount();
    FileTransferListener listener(m_widget.get());
    // The listener brings one sender of its own, and the count must not rise with the notices or
    // with the thread that raises them.
    QCOMPARE(FileTransferListenerSender::LiveCount(), senders + 1);
    const QUuid id = QUuid::createUuid();
    std::thread worker([&] {
        for (int i = 1; i <= Notices; ++i)
            listener.OnFileTransfer(handle, id, Notices, i);
    });
    // All notices are raised before this thread handles any of them, so the whole series goes
    // through the queue.
    worker.join();
    QCOMPARE(FileTransferListenerSender::LiveCount(), senders + 1);
    // Each notice sets the bar, then its flag: every value twice, in the order sent.
    QTRY_COMPARE(seen.size(), 2 * Notices);
    QCOMPARE(seen.last(), 1.0);
    QVERIFY(!row->hasProgressBar());
    // Values may repeat but never fall; a fall would mean that a later notice overtook an earlier
    // one.
    for (int i = 0; i + 1 < seen.size(); ++i)
        QVERIFY2(seen.at(i) <= seen.at(i + 1), qPrintable(QString::number(i)));
    QCOMPARE(seen.at(0), 1.0 / Notices);
    // The last notice reports 10000 of 10000, which takes the file out of the overall progress.
    QVERIFY(!m_widget->IsShowProcess());
    QCOMPARE(FileTransferListenerSender::LiveCount(), senders + 1);
}

void TestCabinetWidget::deletedWithNoticesQueued()
{
    open(false);
    m_work->StoreRecord(false, QStringLiteral("Docs"), QStringLiteral("a"), QStringLiteral("txt"), 0, 1);
    QVERIFY(openFolder(QStringLiteral("Docs")));
    // A copy, so the other thread never touches the record that belongs to the row.
    const DBFile file = *FromHandle<DBFile>(fileRow(QStringLiteral("a"))->getItemData());
    FileManagerDB *manager = m_widget->GetManager();
    QPointer<DbFileCabinetWidget> watched(m_widget.get());
    // The manager's own notices, raised on another thread and not yet delivered.
    std::thread worker([&] {
        for (int i = 1; i <= 2000; ++i) {
            // Stops at 2000 of 4000, so no notice ever finishes the file.
            manager->NotifyTransfer(file, 4000, i);
            manager->NotifyStatusChanged();
        }
    });
    worker.join();
    m_ui.reset();
    // Deleted while the notices are still queued. The two lines after the check deliver whatever
    // is left, and a notice that still reached the deleted widget would fail here.
    m_widget.reset();
    QVERIFY(!watched);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QTRY_COMPARE(IDBTaskThread::LiveCount(), 0);
}

void TestCabinetWidget::shutdownWhileTransferring_data()
{
    QTest::addColumn<bool>("closeFirst");
    // Both orders must work, since a host may end the workers itself or simply delete the widget.
    QTest::newRow("CloseThreads, then delete") << true;
    QTest::newRow("delete alone") << false;
}

void TestCabinetWidget::shutdownWhileTransferring()
{
    QFETCH(bool, closeFirst);
    open(false, false, 1 << 20);
    // A pause of 200 ms at the file server stretches the transfer, so it is still under way when
    // the widget ends.
    m_servers->FileServer().Log().pauseMs = 200;
    QVERIFY(openFolder(QStringLiteral("Docs")));
    const QString path = m_work->DiskFile(QStringLiteral("slow.bin"), RandomBytes(300000, 3));
    QVERIFY(m_widget->GetManager()->AddFile(FromHandle<CatalogTreeItem>(openFolderHandle()), path, nullptr));
    m_widget->OnFileTreeUpdated();
    QTRY_VERIFY(cell(QStringLiteral("slow")));
    ui().Click(ui().Find(QStringLiteral("rowUpload"), cell(QStringLiteral("slow"))));
    // Under way, as the widget shows it.
    QTRY_VERIFY_WITH_TIMEOUT(m_widget->IsShowProcess(), 30000);
    QVERIFY(shown(QStringLiteral("progressBar"), cell(QStringLiteral("slow"))));

    QElapsedTimer timer;
    // Started after the transfer is visible, so the time covers the ending alone.
    timer.start();
    if (closeFirst)
        m_widget->CloseThreads();
    m_ui.reset();
    m_widget.reset();
    // The transfer stops at its next block; the workers leave their loops.
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
    QTRY_COMPARE(IDBTaskThread::LiveCount(), 0);
    // Few writes show that the transfer was broken off and did not run to its end behind a widget
    // already gone.
    QVERIFY(m_servers->FileServer().Log().Count(QStringLiteral("write")) < 30);
}

QTEST_MAIN(TestCabinetWidget)
#include "tst_cabinet_widget.moc"
