// The rows of the file views: their pictures, command buttons, progress, badge counts and the
// signals of their buttons.
#include "ZuQMLHelper.h"
#include "ZuQuickCmd.h"
#include "ZuQuickFileCmdItem.h"
#include "ZuQuickFileItem.h"
#include "ZuQuickTestMain.h"

#include <QImage>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTemporaryDir>

using zufile_browser::ZuQuickCmd;


// Checks the row objects of the file views from C++, calling their methods as a QML delegate would
// and watching the signals with spies. The picture cases need the files that initTestCase puts in
// a temporary folder, which is also made the current folder. The command cases follow command
// objects from creation through replacement to deletion, and the count case needs a parent row,
// because counts are published from the root downwards.
class TestZuQuickFileItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void extensionWithDot_data();
    void extensionWithDot();
    void imagePath_data();
    void imagePath();
    void commands();
    void commandValues();
    void progressAndCounts();
    void rowButtons_data();
    void rowButtons();

private:
    QTemporaryDir m_work;
};

void TestZuQuickFileItem::initTestCase()
{
    QVERIFY(m_work.isValid());
    // The files below are saved under bare names and one picture row uses a relative path, so the
    // current folder has to move before anything is written.
    QVERIFY(QDir::setCurrent(m_work.path()));
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save("photo.png"));
    QFile text("notes.txt");
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("some notes");
}

void TestZuQuickFileItem::extensionWithDot_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("withDot");
    QTest::newRow("txt") << "txt" << ".txt";
    QTest::newRow("none") << "" << "";
}

void TestZuQuickFileItem::extensionWithDot()
{
    QFETCH(QString, ext);
    QFETCH(QString, withDot);
    ZuQuickTreeItem_File row;
    row.SetFileExt(ext);
    QCOMPARE(row.getFileExtWidthDot(), withDot);
}

void TestZuQuickFileItem::imagePath_data()
{
    QTest::addColumn<bool>("isDir");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("picture");

    // Qt Test runs initTestCase before it asks for this data, so the files exist and the current
    // folder is already the temporary one.
    ZuQMLHelper *helper = ZuQMLHelper::instance();
    const QString photo = QDir::current().absoluteFilePath("photo.png");
    const QString notes = QDir::current().absoluteFilePath("notes.txt");
    QTest::newRow("folder") << true << m_work.path() << helper->GetExtImage(QFileIconProvider::Folder);
    QTest::newRow("picture shows itself") << false << photo << photo;
    QTest::newRow("picture by a relative path") << false << "photo.png" << photo;
    QTest::newRow("other file") << false << notes << helper->GetExtImageByExtension("txt");
    // The file does not exist and its extension is in capitals, yet the row must get the same
    // picture as docx: the extension alone decides here.
    QTest::newRow("missing file") << false << "/nowhere/Plan.DOCX" << helper->GetExtImageByExtension("docx");
}

// A local file URL, worked out once.
void TestZuQuickFileItem::imagePath()
{
    QFETCH(bool, isDir);
    QFETCH(QString, path);
    QFETCH(QString, picture);

    ZuQuickTreeItem_CmdFile row;
    row.SetIsDir(isDir);
    row.SetFilePath(path);
    const QString url = row.getImagePath();
    QVERIFY(url.startsWith("file:///"));
    // An absolute path brings its own leading slash, so a prefix with three slashes put before it
    // would give four.
    QVERIFY(!url.startsWith("file:////"));
    QCOMPARE(QUrl(url).toLocalFile(), picture);

    row.SetFilePath(QDir::current().absoluteFilePath("notes.txt"));
    // The flag is flipped and the path set to the notes, which would call for another picture in
    // each table row; the same URL shows that the first answer is kept.
    row.SetIsDir(!isDir);
    QCOMPARE(row.getImagePath(), url);
}

void TestZuQuickFileItem::commands()
{
    ZuQuickFileCmdItem row;
    row.SetCmds({ZuQuickCmd(5, "打开"), ZuQuickCmd(6, "删除")});
    const QList<QObject *> first = row.getBtns();
    QCOMPARE(first.size(), 2);
    // These pointers turn null when the command objects are deleted, which lets the case tell
    // replaced commands from deleted ones further down.
    QList<QPointer<QObject>> earlier(first.begin(), first.end());

    QSignalSpy clicked(&row, &ZuQuickTreeItem_CmdFile::BtnClicked);
    // The button hands back the object it got from getBtns, and the signal carries the row
    // together with the command as a value.
    row.onBtnClicked(first.at(1));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).value<ZuQuickTreeItem_CmdFile *>(), &row);
    QCOMPARE(clicked.at(0).at(1).value<ZuQuickCmd>(), ZuQuickCmd(6, "删除"));

    // Only this row's own commands count.
    ZuQuickCmd foreign(6, "删除");
    // This command equals the row's second one in id and name, so the row must match by object and
    // not by value. The row itself and null are ignored too, and the count stays at 1.
    row.onBtnClicked(&foreign);
    row.onBtnClicked(&row);
    row.onBtnClicked(nullptr);
    QCOMPARE(clicked.count(), 1);

    // QML reads names and ids (as numbers).
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("row", &row);
    // The id is 6, so as a number it gives 6 + 1 = 7; as a string it would be joined to 61 and the
    // result would end in that.
    QQmlExpression read(engine.rootContext(), nullptr, "row.btns[0].name + (row.btns[1].id + 1)");
    QCOMPARE(read.evaluate().toString(), QString("打开7"));

    row.SetCmds({ZuQuickCmd(9, "上传")});
    QCOMPARE(row.getBtns().size(), 1);
    QCOMPARE(row.getBtns().at(0)->property("name").toString(), QString("上传"));
    QVERIFY(!earlier.at(0).isNull()); // QML may still be inside a call of an old command
    // No event loop runs in this case, so the queued deletions are delivered by hand; until then
    // the old commands stay alive beside the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(earlier.at(0).isNull() && earlier.at(1).isNull());
    row.onBtnClicked(row.getBtns().at(0));
    QCOMPARE(clicked.last().at(1).value<ZuQuickCmd>(), ZuQuickCmd(9, "上传"));
}

void TestZuQuickFileItem::commandValues()
{
    ZuQuickCmd command;
    QCOMPARE(command.getID(), 0L);
    QSignalSpy changed(&command, &ZuQuickCmd::onValueChanged);
    command.setID(3);
    command.setName("打开");
    // One signal for each setter call: the id and the name share the same signal.
    QCOMPARE(changed.count(), 2);
    ZuQuickCmd copy(command);
    QCOMPARE(copy, command);
    ZuQuickCmd other(1, "x");
    QSignalSpy otherChanged(&other, &ZuQuickCmd::onValueChanged);
    // Assignment takes over id and name but emits nothing, unlike the setters, so a listener does
    // not hear of values that arrive this way.
    other = command;
    QCOMPARE(other, command);
    QCOMPARE(otherChanged.count(), 0);
}

void TestZuQuickFileItem::progressAndCounts()
{
    ZuQuickFileItem root;
    auto *row = new ZuQuickFileItem;
    root.AddChild(row);
    QSignalSpy progress(row, &ZuQuickTreeItem_AFile::ProgressChanged);
    QSignalSpy counts(row, &ZuQuickTreeItem_AFile::CountNumChanged);
    QSignalSpy warning(row, &ZuQuickTreeItem_AFile::WarningChanged);

    row->SetProgressBar(0.5);
    QCOMPARE(progress.count(), 1);
    QCOMPARE(row->property("progress").toDouble(), 0.5);
    // Showing the bar uses the same signal as a change of its value, hence the second count on one
    // spy.
    row->SetHasProgressBar(true);
    QCOMPARE(progress.count(), 2);
    QVERIFY(row->property("hasProgress").toBool());
    row->SetWarning(true);
    QCOMPARE(warning.count(), 1);
    QVERIFY(row->property("isWarning").toBool());

    // Setting the count only stores it: the property still reads 0 and no signal goes out. Recount
    // on the root then publishes 4 for the row and adds it up to 4 for the root.
    row->SetFileCountNum(4);
    QCOMPARE(counts.count(), 0);
    QCOMPARE(row->property("countNum").toInt(), 0);
    root.Recount();
    QCOMPARE(counts.count(), 1);
    QCOMPARE(row->property("countNum").toInt(), 4);
    QCOMPARE(root.getCountNum(), 4);
    QCOMPARE(row->getFileTips(), QString("test!"));
}

void TestZuQuickFileItem::rowButtons_data()
{
    QTest::addColumn<QByteArray>("method");
    // The SIGNAL text lets a spy be made from a table value, so one test body serves all four
    // buttons.
    QTest::addColumn<QByteArray>("signal");

    QTest::newRow("upload") << QByteArray("onUploadClicked") << QByteArray(SIGNAL(UploadClicked(ZuQuickTreeItem_File *)));
    QTest::newRow("go back") << QByteArray("onGobackClicked") << QByteArray(SIGNAL(GobackClicked(ZuQuickTreeItem_File *)));
    QTest::newRow("delete") << QByteArray("onDelClicked") << QByteArray(SIGNAL(DelClicked(ZuQuickTreeItem_File *)));
    QTest::newRow("double click") << QByteArray("onItemDoubleClicked")
                                  << QByteArray(SIGNAL(ItemDoubleClicked(ZuQuickTreeItem_File *)));
}

// Each button's QML call signals the row itself.
void TestZuQuickFileItem::rowButtons()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, signal);

    ZuQuickFileItem row;
    QSignalSpy spy(&row, signal.constData());
    // invokeMethod finds the method by name and returns false when the meta object has none, so a
    // method that QML could not call fails here.
    QVERIFY(QMetaObject::invokeMethod(&row, method.constData()));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<ZuQuickTreeItem_File *>(), &row);
}

ZU_QUICK_TEST_MAIN(TestZuQuickFileItem)
#include "tst_zuquickfileitem.moc"
