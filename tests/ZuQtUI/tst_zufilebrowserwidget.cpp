// The file browser widget over a real temporary folder tree: adding files from the dialog and by
// dropping them (with the size limit, replacements and the report), deleting, opening,
// navigating, the selection and its buttons, tips, and the manager's notifications from another
// thread. After each change, once the grid has refreshed, the disk, the manager's tree and the
// grid agree.
#include "ZuFileBrowserWidget.h"
#include "ZuIFileTransferListener.h"
#include "ZuQMLHelper.h"
#include "ZuQuickFileCmdItem.h"
#include "ZuQuickTestMain.h"
#include "ZuQuickTreeFileCmdModel.h"
#include "ZuOpenedUrls.h"
#include "ZuTestBrowser.h"
#include "ZuTestFileManager.h"
#include "ZuTestFolder.h"
#include "ZuTestPrompts.h"

#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

using namespace zufile_browser;
using zutest::DiskListing;
using zutest::MakeFolderTree;
using zutest::ReadFile;
using zutest::TreeListing;
using zutest::ZuTestFileManager;
using zutest::ZuTestPrompts;

namespace {

// The widget over root/ holding a/b.txt, c.txt, d/ and report.v1.txt; the files to add are made
// under src/ by each test.
class Browser : public zutest::ZuTestBrowser
{
public:
    // The default limit of 1 << 20 (1048576) bytes is far above the few bytes the test files hold,
    // so size plays no part unless a test asks for a small limit such as 100. The setUp function
    // gets the manager, so that a test can give it transfers, permissions or refused files for the
    // widget to start with.
    explicit Browser(qint64 maxFileSize = 1 << 20, const std::function<void(ZuTestFileManager &)> &setUp = {})
        : ZuTestBrowser({"a/b.txt", "c.txt=c", "d/", "report.v1.txt=v1"}, {}, maxFileSize, setUp)
    {
    }

    // Both models are reached through the widget, so neither accessor may be used once a test has
    // reset it.
    ZuQuickTreeFileCmdModel &folders() const { return *widget->GetTreeModel(); }
    ZuQuickTreeFileCmdModel &grid() const { return *widget->GetFolderModel(); }

    // A grid row's name on disk; folders end in "/".
    static QString diskName(const ZuQuickFileCmdItem *row)
    {
        // A file row's getFileName() lacks the last extension ("report.v1" for report.v1.txt), so
        // the full name has to come from the path. The "/" tells a folder from a file of the same
        // name.
        return row->isDir() ? row->getFileName() + '/' : QFileInfo(row->getFilePath()).fileName();
    }
    // The grid's rows, sorted.
    QStringList rows() const
    {
        // Sorting here and in shownFolderOnDisk() makes the comparison in agree() independent of
        // the order of rows and directory entries.
        QStringList names;
        const ZuQuickFileCmdItem *top = grid().getRootItem();
        for (int i = 0; i < top->getItemCount(); ++i)
            names << diskName(top->getItemByIndex(i));
        names.sort();
        return names;
    }
    // The row of that name on disk ("a/" for the folder a).
    ZuQuickFileCmdItem *row(const QString &name) const
    {
        // The pointer belongs to the model and a refresh can replace the row, so look it up again
        // after each refresh. The match is case-sensitive, and a name without a row gives nullptr.
        ZuQuickFileCmdItem *top = grid().getRootItem();
        for (int i = 0; i < top->getItemCount(); ++i) {
            if (diskName(top->getItemByIndex(i)) == name)
                return top->getItemByIndex(i);
        }
        return nullptr;
    }
    // Gives an empty string when no folder is current.
    QString currentFolder() const
    {
        const ZuQuickFileCmdItem *row = folders().getCurrentItem();
        return row ? row->getFileName() : QString();
    }
    // The entries directly in the folder shown, as the grid names them.
    QStringList shownFolderOnDisk() const
    {
        // The top item carries a display name that is no directory on disk, so it is mapped to
        // root itself. Other names are joined directly to root, which fits first-level folders
        // such as a and d; a deeper folder would need its whole path.
        const QString folder = currentFolder() == QStringLiteral("文件根目录") ? root : root + '/' + currentFolder();
        QStringList names;
        for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            names << (info.isDir() ? info.fileName() + '/' : info.fileName());
        names.sort();
        return names;
    }
    // The disk, the manager's tree and the grid agree.
    bool agree() const
    {
        // The manager's tree is compared with the whole disk tree, but the grid only with the
        // folder shown. The grid follows a change after a delay, so wait for its refresh before
        // calling this.
        return TreeListing(*manager) == DiskListing(root) && rows() == shownFolderOnDisk();
    }
    void drop(const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        // The call must be qualified, because this class's drop() hides the base's function of the
        // same name.
        ZuTestBrowser::drop(widget.get(), data);
    }
    QString line(const QString &name, const QString &outcome) const
    {
        // One line of the result report. The outcome follows the full source path with no
        // separator, and the reports are compared as exact text.
        return QStringLiteral("文件：") + src + '/' + name + outcome + '\n';
    }
};

} // namespace

// Tests that need a widget build their own Browser, so files and selections do not carry over from
// one to the next. What they do share is the working directory and the ZuQMLHelper instance.
class TestZuFileBrowserWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formatFileSize_data();
    void formatFileSize();
    void startsFilled();
    void addFromTheDialog();
    void addByDropping_data();
    void addByDropping();
    void cancelBeforeTheThirdOfFive();
    void addingNeedsAFolder();
    void dragEnter_data();
    void dragEnter();
    void deleteThroughTheRow();
    void openAndNavigate();
    void selectionAndButtons();
    void notificationsFromAThread();
    void tips();
    void threadsStopBeforeTheManagerGoes();

private:
    QTemporaryDir m_work;
};

void TestZuFileBrowserWidget::initTestCase()
{
    // When this check fails, Qt Test skips the test functions, so none of them runs in the wrong
    // directory.
    QVERIFY(QDir::setCurrent(m_work.path())); // the icon cache goes here
}

void TestZuFileBrowserWidget::formatFileSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0B";
    QTest::newRow("1023") << qint64(1023) << "1023B";
    QTest::newRow("1024") << qint64(1024) << "1.00KB";
    QTest::newRow("1536") << qint64(1536) << "1.50KB";
    // The unit is chosen from the byte count before rounding: 1048575 / 1024 is 1023.999, which
    // prints as 1024.00 yet stays in KB.
    QTest::newRow("1048575") << qint64(1048575) << "1024.00KB";
    QTest::newRow("1048576") << qint64(1048576) << "1.00M";
    QTest::newRow("1073741824") << qint64(1073741824) << "1.00G";
    // The factor is made qint64 first because 5 * 1073741824 = 5368709120 does not fit in a 32-bit
    // int.
    QTest::newRow("5 GiB") << qint64(5) * 1073741824 << "5.00G";
    QTest::newRow("negative") << qint64(-5) << "-5B";
}

void TestZuFileBrowserWidget::formatFileSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(ZuFileBrowserWidget::FormatFileSize(bytes), text);
}

void TestZuFileBrowserWidget::startsFilled()
{
    // One transfer is already under way in the manager, 50 of 99, so the widget has to pick it up
    // at the start without any notification.
    Browser b(100, [](ZuTestFileManager &m) { m.transfers.insert("t", ZuFileFillSize(99, 50)); });
    QCOMPARE(b.currentFolder(), QString("文件根目录"));
    QVERIFY(b.agree());
    QCOMPARE(b.rows(), (QStringList{"a/", "c.txt", "d/", "report.v1.txt"}));
    // Only the last dot separates name and extension, so "report.v1" keeps its inner dot.
    QCOMPARE(b.row("report.v1.txt")->getFileName(), QString("report.v1"));
    QCOMPARE(b.row("report.v1.txt")->getFileExt(), QString("txt"));
    QCOMPARE(b.widget->GetStatusStr(), QString("就绪"));
    QCOMPARE(b.widget->getBtns().size(), 1);
    QCOMPARE(b.widget->getBtns().at(0)->property("name").toString(), QString("刷新"));
    QCOMPARE(b.row("c.txt")->getBtns().at(0)->property("name").toString(), QString("上传"));
    QVERIFY(b.manager->listener);
    QVERIFY(b.widget->IsShowAddFile());
    QVERIFY(b.widget->IsShowProcess());
    QCOMPARE(b.widget->GetProcess(), 0.5); // 50 / (1 + 99)
    QCOMPARE(b.widget->GetTreeWidth(), 200);
    QCOMPARE(ZuQMLHelper::instance()->GetIconSize(), 110);
}

void TestZuFileBrowserWidget::addFromTheDialog()
{
    Browser b;
    QVERIFY(MakeFolderTree(b.src, {"x.txt=x"}));
    // The spy is made after the first fill and before the change, so a count of 1 means exactly
    // the refresh caused by this test.
    QSignalSpy refreshed(&b.grid(), &ZuQuickTreeModelInterface::onModelUpdated);

    // No file has been chosen in the prompts yet, which stands for a cancelled dialog: it is asked
    // for once, but no report follows.
    b.widget->onAddFileClicked(); // cancelled: nothing
    QCOMPARE(b.prompts->chosenCount, 1);
    QCOMPARE(b.prompts->reports, QStringList());

    b.prompts->chosen = b.src + "/x.txt";
    b.widget->onAddFileClicked();
    QCOMPARE(b.prompts->reports,
             QStringList{"添加结果|" + b.line("x.txt", "添加成功！") + "共成功：1个，失败：0个"});
    // The report is there as soon as the click returns, while the grid refreshes later. Looking
    // for the row without this wait would be too early.
    QTRY_COMPARE(refreshed.count(), 1);
    QVERIFY(b.row("x.txt"));
    QCOMPARE(ReadFile(b.root + "/x.txt"), QByteArray("x"));
    QVERIFY(b.agree());
}

void TestZuFileBrowserWidget::addByDropping_data()
{
    QTest::addColumn<QStringList>("sources"); // under src/, "name=content"
    QTest::addColumn<QStringList>("outcomes");
    QTest::addColumn<int>("ok");
    QTest::addColumn<QStringList>("contents"); // under root/ afterwards
    QTest::addColumn<QStringList>("refused");  // files the manager may not replace

    // These lengths go with the limit of 100 that addByDropping() gives its Browser. The letter x
    // takes one byte in UTF-8, so the files are exactly 100 and 101 bytes long.
    const QString limit(100, 'x');
    const QString over(101, 'x');
    using L = QStringList;
    QTest::newRow("added") << L{"x.txt=x"} << L{"添加成功！"} << 1 << L{"x.txt=x"} << L();
    QTest::newRow("exactly the limit") << L{"big.bin=" + limit} << L{"添加成功！"} << 1 << L{"big.bin=" + limit}
                                       << L();
    // The size outcomes use ASCII brackets and the refusals below use full-width ones. The
    // comparison is exact, so keep the difference when editing.
    QTest::newRow("one byte over") << L{"big.bin=" + over} << L{"添加失败！(文件过大-最大100B)"} << 0 << L() << L();
    QTest::newRow("replaced") << L{"c.txt=new c"} << L{"修改成功！"} << 1 << L{"c.txt=new c"} << L();
    QTest::newRow("replacement over the limit") << L{"c.txt=" + over} << L{"修改失败！(文件过大-最大100B)"} << 0
                                                << L{"c.txt=c"} << L();
    QTest::newRow("replacement refused") << L{"c.txt=new c"} << L{"修改失败！（文件禁止修改）"} << 0 << L{"c.txt=c"}
                                         << L{"c.txt"};
    // The file dropped has the same content as the c.txt already there. That is reported as a
    // failed change, not as a success, so ok is 0.
    QTest::newRow("replacement by the same") << L{"c.txt=c"} << L{"修改失败！（修改失败）"} << 0 << L{"c.txt=c"}
                                             << L();
    // Both names must exist side by side in one folder, so this row needs a case-sensitive file
    // system.
    QTest::newRow("another case is another file") << L{"C.TXT=upper"} << L{"添加成功！"} << 1
                                                  << L{"c.txt=c", "C.TXT=upper"} << L();
    // A comparison that stopped at the first dot would take both names for "report" and report a
    // replacement instead of a new file.
    QTest::newRow("every dot counts") << L{"report.v2.txt=v2"} << L{"添加成功！"} << 1
                                      << L{"report.v1.txt=v1", "report.v2.txt=v2"} << L();
    // The oversized file in the middle must not stop the one after it: three sources with two
    // successes leave one failure in the totals.
    QTest::newRow("several") << L{"x.txt=x", "big.bin=" + over, "y.txt=y"}
                             << L{"添加成功！", "添加失败！(文件过大-最大100B)", "添加成功！"} << 2
                             << L{"x.txt=x", "y.txt=y"} << L();
}

// Dropped local files (by their absolute paths) go into the folder shown, each reported.
void TestZuFileBrowserWidget::addByDropping()
{
    QFETCH(QStringList, sources);
    QFETCH(QStringList, outcomes);
    QFETCH(int, ok);
    QFETCH(QStringList, contents);
    QFETCH(QStringList, refused);

    Browser b(100, [&](ZuTestFileManager &m) { m.refusedReplacements = QSet<QString>(refused.begin(), refused.end()); });
    QVERIFY(MakeFolderTree(b.src, sources));
    QSignalSpy refreshed(&b.grid(), &ZuQuickTreeModelInterface::onModelUpdated);
    // Taken before the drop, to prove that a drop in which no file succeeds leaves the disk as it
    // was.
    const QStringList before = DiskListing(b.root);

    QStringList names;
    QString report;
    for (int i = 0; i < sources.size(); ++i) {
        // The name is what stands before the first "=". The content check further down takes
        // everything after it, so content may itself hold "=".
        names << sources.at(i).section('=', 0, 0);
        report += b.line(names.last(), outcomes.at(i));
    }
    b.drop(b.sources(names));
    // A drop gives one report for all its files, with the lines in the order dropped. The failures
    // are the rest: for "several", 3 - 2 = 1.
    QCOMPARE(b.prompts->reports,
             QStringList{"添加结果|" + report + QString("共成功：%1个，失败：%2个").arg(ok).arg(sources.size() - ok)});
    // However many files were added, one refresh is expected. With no success there is no refresh
    // to wait for, so the disk is compared at once.
    if (ok > 0)
        QTRY_COMPARE(refreshed.count(), 1);
    else
        QCOMPARE(DiskListing(b.root), before);
    for (const QString &content : contents)
        QCOMPARE(ReadFile(b.root + '/' + content.section('=', 0, 0)), content.section('=', 1).toUtf8());
    QVERIFY(b.agree());
}

void TestZuFileBrowserWidget::cancelBeforeTheThirdOfFive()
{
    Browser b;
    QVERIFY(MakeFolderTree(b.src, {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}));
    // The value 2 lets two files through and cancels before the third. The other 5 - 2 = 3 are
    // reported as cancelled and are not counted as failures.
    b.prompts->cancelAt = 2;
    b.drop(b.sources({"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}));
    QCOMPARE(b.prompts->reports, QStringList{"添加结果|" + b.line("1.txt", "添加成功！") + b.line("2.txt", "添加成功！")
                                             + "3个文件取消共成功：2个，失败：0个"});
    // Waiting for the row of the last file added also covers 1.txt, since both are on disk before
    // the refresh.
    QTRY_VERIFY(b.row("2.txt"));
    QVERIFY(!QFile::exists(b.root + "/3.txt"));
    QVERIFY(b.agree());
}

void TestZuFileBrowserWidget::addingNeedsAFolder()
{
    Browser b;
    QVERIFY(MakeFolderTree(b.src, {"x.txt"}));
    b.prompts->chosen = b.src + "/x.txt";
    // A file is already chosen in the prompts, so a dialog would succeed if it opened. chosenCount
    // staying 0 shows that the folder is checked before the dialog is shown.
    b.folders().clearSelect(); // no folder is current now
    b.widget->onAddFileClicked();
    b.drop(b.sources({"x.txt"}));
    QCOMPARE(b.prompts->warnings, QStringList({"禁止添加|请选择一个目录！", "禁止添加|请选择一个目录！"}));
    QCOMPARE(b.prompts->chosenCount, 0);
    QCOMPARE(b.prompts->reports, QStringList());
    QVERIFY(!QFile::exists(b.root + "/x.txt"));

    // Addresses that are no local files add nothing.
    b.folders().SetCurSelItemID(b.folders().getRootItem()->getItemByIndex(0)->getID(), false, false);
    b.drop({QUrl("http://example.com/x.txt")});
    QCOMPARE(b.prompts->reports, QStringList());
    QCOMPARE(DiskListing(b.root), TreeListing(*b.manager));
}

void TestZuFileBrowserWidget::dragEnter_data()
{
    QTest::addColumn<bool>("canAdd");
    QTest::addColumn<bool>("withUrls");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("files") << true << true << true;
    QTest::newRow("text") << true << false << false;
    QTest::newRow("adding not allowed") << false << true << false;
}

void TestZuFileBrowserWidget::dragEnter()
{
    QFETCH(bool, canAdd);
    QFETCH(bool, withUrls);
    QFETCH(bool, accepted);

    Browser b(100, [&](ZuTestFileManager &m) { m.canAdd = canAdd; });
    QMimeData data;
    // The file is never created: entering with a drag depends on there being addresses and on the
    // right to add, not on whether the file exists.
    if (withUrls)
        data.setUrls({QUrl::fromLocalFile(b.src + "/x.txt")});
    else
        data.setText("x");
    QDragEnterEvent event(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b.widget.get(), &event);
    QCOMPARE(event.isAccepted(), accepted);
    QCOMPARE(b.widget->IsShowAddFile(), canAdd);
}

// A delete click removes that file only; a late click on its row, after another file of the
// same name came, does nothing.
void TestZuFileBrowserWidget::deleteThroughTheRow()
{
    Browser b;
    QVERIFY(MakeFolderTree(b.src, {"c.txt=another c"}));
    QSignalSpy refreshed(&b.grid(), &ZuQuickTreeModelInterface::onModelUpdated);
    // A QPointer turns null if the refresh deletes the row, whereas a plain pointer would dangle
    // by the comparison at the end.
    QPointer<ZuQuickFileCmdItem> row = b.row("c.txt");
    // The file leaves the disk within the click itself; only the grid lags behind and still shows
    // the old row.
    QVERIFY(QMetaObject::invokeMethod(row, "onDelClicked"));
    QVERIFY(!QFile::exists(b.root + "/c.txt"));

    // A new file takes the old name while the stale row still stands for the first one. If the
    // click below went by name, it would delete this file and the read after it would fail.
    QVERIFY(b.manager->InsertFile(b.manager->FolderId(""), b.src + "/c.txt", nullptr));
    QVERIFY(QMetaObject::invokeMethod(row, "onDelClicked")); // before the grid has refreshed
    QCOMPARE(ReadFile(b.root + "/c.txt"), QByteArray("another c"));

    // The deletion and the insertion fall within one refresh delay, so together they give a single
    // refresh.
    QTRY_COMPARE(refreshed.count(), 1);
    QVERIFY(b.agree());
    QVERIFY(b.row("c.txt") != row);
}

void TestZuFileBrowserWidget::openAndNavigate()
{
    Browser b;
    zutest::ZuOpenedUrls opened;
    QVERIFY(QMetaObject::invokeMethod(b.row("c.txt"), "onItemDoubleClicked"));
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(b.root + "/c.txt")});

    // Opening a folder fills the grid at once, so no wait is needed here, unlike after a change to
    // the files.
    QVERIFY(QMetaObject::invokeMethod(b.row("a/"), "onItemDoubleClicked"));
    QCOMPARE(b.currentFolder(), QString("a"));
    QCOMPARE(b.rows(), QStringList{"b.txt"});
    QVERIFY(b.agree());
}

void TestZuFileBrowserWidget::selectionAndButtons()
{
    Browser b;
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, k, modifiers);
        // A new QKeyEvent counts as accepted. It is ignored first so that the result tells whether
        // the widget really took the key.
        event.ignore();
        QApplication::sendEvent(b.widget.get(), &event);
        return event.isAccepted();
    };

    QVERIFY(key(Qt::Key_Escape, Qt::NoModifier)); // nothing selected: still nothing
    QVERIFY(b.grid().GetSelectItems().isEmpty());
    QVERIFY(!key(Qt::Key_B, Qt::NoModifier));

    key(Qt::Key_A, Qt::ControlModifier);
    // The four are a/, c.txt, d/ and report.v1.txt. The group command below gets only the two file
    // ids, so the folders are left out although they are selected.
    QCOMPARE(b.grid().GetSelectItems().size(), 4); // folders too
    QVERIFY(b.widget->IsShowDel());
    const QList<QObject *> group = b.widget->getGroupBtns();
    QCOMPARE(group.size(), 1);
    b.widget->onGroupBtnClicked(group.at(0));
    QCOMPARE(b.manager->calls.last(), QString("group 打包 [%1,%2]")
                                          .arg(b.manager->FileId("c.txt"))
                                          .arg(b.manager->FileId("report.v1.txt")));

    QVERIFY(key(Qt::Key_Escape, Qt::NoModifier));
    QVERIFY(b.grid().GetSelectItems().isEmpty());
    QVERIFY(!b.widget->IsShowDel());
    QVERIFY(b.widget->getGroupBtns().isEmpty());

    // Toolbar and row buttons reach the manager; foreign objects are ignored.
    ZuQuickCmd foreign(1, "刷新");
    // This object has the same name as the real toolbar button. It must still be ignored, so
    // buttons are recognised by object and not by name.
    b.widget->onBtnClicked(&foreign);
    b.widget->onGroupBtnClicked(&foreign);
    b.widget->onBtnClicked(b.widget->getBtns().at(0));
    QCOMPARE(b.manager->calls.last(), QString("toolbar 刷新"));
    // The two calls are the group command and the toolbar command; the foreign clicks left no
    // entry.
    QCOMPARE(b.manager->calls.size(), 2);

    QSignalSpy refreshed(&b.grid(), &ZuQuickTreeModelInterface::onModelUpdated);
    // Makes the manager ask for a refresh after the row's command. The row pointer must not be
    // used after that refresh, which may replace it.
    b.manager->refreshAfterRowCmd = true;
    ZuQuickFileCmdItem *row = b.row("c.txt");
    row->onBtnClicked(row->getBtns().at(0));
    QCOMPARE(b.manager->calls.last(), QString("row 上传 %1").arg(b.manager->FileId("c.txt")));
    QTRY_COMPARE(refreshed.count(), 1);
}

// Notifications come from a worker thread; a burst of them gives one refresh, a wait after the
// last.
void TestZuFileBrowserWidget::notificationsFromAThread()
{
    Browser b;
    // The delay must be longer than the 20 ms between the notices of the burst, or the burst would
    // split into several refreshes.
    b.widget->SetRefreshDelay(300);
    QSignalSpy refreshed(&b.grid(), &ZuQuickTreeModelInterface::onModelUpdated);
    QSignalSpy process(b.widget.get(), &ZuFileBrowserWidget::onProcessChanged);
    ZuIFileTransferListener *listener = b.manager->listener;
    const long c = static_cast<long>(b.manager->FileId("c.txt"));
    const long a = static_cast<long>(b.manager->FolderId("a"));
    b.manager->statusText = "忙";

    QElapsedTimer clock;
    clock.start();
    std::thread worker([&] {
        listener->NotifyFileTransfer(c, "t1", 99, 50);
        listener->NotifyTreeWarningCountChanged(a, 3);
        listener->NotifyStatusBarChanged();
        for (int i = 0; i < 5; ++i) {
            listener->NotifyFileChanged(c);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    worker.join();
    const qint64 lastNotice = clock.elapsed();

    // The effects of the worker's calls are waited for here, because they reach the widget from
    // another thread.
    QTRY_COMPARE(process.count(), 1);
    QVERIFY(b.widget->IsShowProcess());
    QCOMPARE(b.widget->GetProcess(), 0.5);
    QVERIFY(b.row("c.txt")->hasProgressBar());
    // The row divides by the plain total, 50 / 99 or about 0.505, while the overall progress above
    // adds one to it: 50 / (1 + 99) = 0.5.
    QCOMPARE(b.row("c.txt")->getProgressBar(), 50.0 / 99);
    const ZuQuickFileCmdItem *folderA = b.folders().findItemByData(a);
    QCOMPARE(folderA->getCountNum(), 3);
    // The count set on folder a also shows on the top folder above it.
    QCOMPARE(b.folders().getRootItem()->getItemByIndex(0)->getCountNum(), 3);

    QTRY_COMPARE(refreshed.count(), 1);
    // Shows that the wait starts anew with each notice. The burst takes at least 5 * 20 = 100 ms,
    // so a wait counted from the first notice would end about 200 ms after lastNotice, under the
    // 250 asked for. Counted from the last, it ends at about 280.
    QVERIFY(clock.elapsed() >= lastNotice + 250);
    QTest::qWait(100);
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(b.widget->GetStatusStr(), QString("忙"));

    // The end of the transfer (the grid was refilled meanwhile: the new row shows no bar).
    QTest::ignoreMessage(QtDebugMsg, "error cant find file item");
    // No row has this id, hence the expected debug message, yet the transfer still counts towards
    // the overall progress.
    listener->NotifyFileTransfer(12345, "t2", 10, 5);
    listener->NotifyFileTransfer(c, "t1", 99, 99);
    listener->NotifyFileTransfer(c, "t3", 0, 0); // no size: ignored
    // One signal came from the worker's notice, one from t2 and one from the end of t1; t3 gave
    // none. No wait is needed, since these calls come from the test's own thread.
    QCOMPARE(process.count(), 3);
    QVERIFY(b.widget->IsShowProcess()); // t2 still runs
    // The file id differs from the one t2 began with, and t2 still ends: a transfer is known by
    // its key, not by its file.
    b.widget->OnFileTransfer(0, "t2", 10, 10);
    QVERIFY(!b.widget->IsShowProcess());
    QCOMPARE(b.widget->GetProcess(), 0.0);
    QVERIFY(!b.row("c.txt")->hasProgressBar());
    QCOMPARE(b.row("c.txt")->getProgressBar(), 1.0);

    // Files added to another folder than the one shown need no refresh.
    listener->NotifyFileAdded(a, 1);
    // This deletion is in the folder shown, so it accounts for the one further refresh. The wait
    // of 350 ms outlasts the 300 ms delay, so a second one caused by folder a would be seen.
    listener->NotifyFileDeleted(static_cast<long>(b.manager->FolderId("")), 1);
    QTRY_COMPARE(refreshed.count(), 2);
    QTest::qWait(350);
    QCOMPARE(refreshed.count(), 2);
}

void TestZuFileBrowserWidget::tips()
{
    Browser b;
    ZuQMLHelper *helper = ZuQMLHelper::instance();
    QSignalSpy tipsChanged(b.widget.get(), &ZuFileBrowserWidget::onTipsChanged);

    // The id 0 stands for no file, so the request to show a tip is turned down.
    b.widget->setCurrentFileID(0);
    helper->setTipsVisible(true); // over a folder or empty space: no tip
    QVERIFY(!helper->IsTipsVisible());
    QCOMPARE(b.widget->GetTips(), QString());
    QCOMPARE(b.widget->GetTipsWidth(), 0);
    QCOMPARE(b.widget->GetTipsHeight(), 0);

    b.widget->setCurrentFileID(static_cast<qlonglong>(b.manager->FileId("c.txt")));
    QCOMPARE(b.widget->GetTips(), QString("c.txt\nsize 1"));
    // The file id is not set again, so the size must follow the manager's present text: two lines,
    // the longer of three characters.
    b.manager->tipsText = "a\nbcd";
    QCOMPARE(b.widget->GetTipsWidth(), 48);
    QCOMPARE(b.widget->GetTipsHeight(), 64);
    helper->setTipsVisible(true);
    QVERIFY(helper->IsTipsVisible());
    QCOMPARE(tipsChanged.count(), 1);
    // The helper is shared, so the tip is hidden again before the next case. Hiding does not emit
    // onTipsChanged, which is why the count is still 1 at the end.
    helper->setTipsVisible(false);

    // The id of a file that has gone shows nothing.
    const qlonglong gone = static_cast<qlonglong>(b.manager->FileId("c.txt"));
    QVERIFY(b.manager->DeleteFile(b.manager->FolderId(""), static_cast<unsigned long>(gone)));
    b.widget->setCurrentFileID(gone);
    helper->setTipsVisible(true);
    QVERIFY(!helper->IsTipsVisible());
    QCOMPARE(b.widget->GetTips(), QString());
    QCOMPARE(tipsChanged.count(), 1);
}

// The widget stops the manager's threads before the manager and the listener go, also when the
// host called CloseThreads already.
void TestZuFileBrowserWidget::threadsStopBeforeTheManagerGoes()
{
    Browser b;
    int stops = 0;
    b.manager->onStop = [&stops] { ++stops; };
    b.widget->CloseThreads();
    QCOMPARE(stops, 1);
    // Only the widget goes here; the manager still belongs to b and is there to be stopped. The
    // count of 2 means that destruction stops the threads again without regard to the earlier
    // call, so stopping twice must be harmless.
    b.widget.reset();
    QCOMPARE(stops, 2);
}

// The .moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
ZU_QUICK_TEST_MAIN(TestZuFileBrowserWidget)
#include "tst_zufilebrowserwidget.moc"
