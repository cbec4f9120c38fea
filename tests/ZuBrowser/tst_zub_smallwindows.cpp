/*
 * Opens the small windows and reads back their signals, flags and sizes. Where a test clicks,
 * showPanel first puts the panel on screen, item finds a QML element by its object name, and click
 * hits its centre. Tests that load QML successfully also require that no warnings were captured.
 * The updater test opens no window: it has a shell script started from temporary folders and looks
 * for the file the script leaves.
 */
#include "ZuBDoubleClicked.h"
#include "ZuBQMLDialog.h"
#include "ZuBShowImage.h"
#include "ZuBTestFolder.h"
#include "ZuBUpdaterLauncher.h"
#include "ZuBrowIcoMenu.h"

#include "ZuTestWarningCapture.h"

#include <QImage>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QtTest>

#include <memory>

namespace {

// The first item of that name in the visual tree under under (delegates included).
QQuickItem *findItem(QQuickItem *under, const QString &name)
{
    // Covers a view whose QML did not load and so has no root object.
    if (!under)
        return nullptr;
    if (under->objectName() == name)
        return under;
    // Searches one child's whole subtree before the next child, so with equal names the earlier
    // branch wins.
    for (QQuickItem *child : under->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem *item(QQuickWidget &panel, const char *name)
{
    return findItem(panel.rootObject(), QLatin1String(name));
}

// A mouse click in the middle of a QML item of a shown panel.
void click(QQuickWidget &panel, QQuickItem *target)
{
    // Records a failure for an item that was not found and returns before its size is read.
    QVERIFY(target);
    // The item's centre is in its own coordinates; a nested item has to be mapped through its
    // parents to get the point in the panel.
    const QPoint point = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, point);
}

// Comes before any click: the size settles where the items lie, and mouse events need a window
// that is on screen.
void showPanel(QQuickWidget &panel, const QSize &size)
{
    panel.resize(size);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
}

// The rights are set as a whole, so without the executable flag the owner can only read and write.
// False means that writing or setting the rights failed.
bool writeProgram(const QString &path, const QByteArray &script, bool executable)
{
    if (!ZuBTestFolder::write(path, script))
        return false;
    QFile::Permissions rights = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        rights |= QFile::ExeOwner;
    return QFile::setPermissions(path, rights);
}

} // namespace

// The small windows of the main window: the fixed-size dialog frame, the double-click question,
// the logo menu and the picture view; and the start of the updater.
class TestZuBSmallWindows : public QObject
{
    Q_OBJECT

private slots:
    void dialogFrame();
    void doubleClickQuestion_data();
    void doubleClickQuestion();
    void logoMenu();
    void pictureView();
    void pictureThatDoesNotLoad();
    void updaterStart_data();
    void updaterStart();
};

void TestZuBSmallWindows::dialogFrame()
{
    auto *content = new QWidget;
    // Larger than the dialog's 300 x 150 on purpose, to show below that the content cannot widen
    // it.
    content->setMinimumSize(500, 400);
    // Turns null once the widget is destroyed, which proves at the end that the dialog deletes its
    // content.
    const QPointer<QWidget> owned = content;
    auto dialog = std::make_unique<ZuBQMLDialog>(content, 300, 150);
    QCOMPARE(dialog->objectName(), QStringLiteral("ZuBQMLDialog"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("友情提示"));
    QCOMPARE(dialog->content(), content);
    QCOMPARE(content->parentWidget(), dialog.get());

    const Qt::WindowFlags before = dialog->windowFlags();
    // The second option is true in both calls, so the change of flags after the next call comes
    // from the first one alone.
    dialog->setOptionset(true, true);
    QCOMPARE(dialog->windowFlags(), before);
    QVERIFY(dialog->isFramedOption() && dialog->secondOption());
    dialog->setOptionset(false, true);
    QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
    // The window type is stored in the same value as the flags; the mask shows that going
    // frameless did not overwrite it.
    QCOMPARE(dialog->windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(!dialog->isFramedOption() && dialog->secondOption());

    // The target fixes the size, whatever the content asks for.
    dialog->placeAt(QRect(40, 50, 300, 0), QRect(40, 50, 300, 150));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(dialog->size(), QSize(300, 150));
    QCOMPARE(dialog->minimumSize(), QSize(300, 150));
    QCOMPARE(dialog->maximumSize(), QSize(300, 150));
    QCOMPARE(dialog->startRect(), QRect(40, 50, 300, 0));
    QCOMPARE(dialog->targetRect(), QRect(40, 50, 300, 150));
    dialog.reset();
    QVERIFY(owned.isNull());
}

// Tick and answer are independent: after a tick, 否 leaves isYes false but isRemember true.
void TestZuBSmallWindows::doubleClickQuestion_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("yes");

    QTest::newRow("ticked, then 否") << true << "noButton" << false;
    QTest::newRow("是") << false << "yesButton" << true;
    QTest::newRow("ticked, then 是") << true << "yesButton" << true;
}

// The question as the user answers it with the mouse.
void TestZuBSmallWindows::doubleClickQuestion()
{
    QFETCH(bool, tick);
    QFETCH(QString, button);
    QFETCH(bool, yes);

    // Created before the panel, so that it is in place while the QML loads.
    zutest::ZuTestWarningCapture warnings;
    ZuBDoubleClicked question;
    QVERIFY(!question.isYes() && !question.isRemember() && !question.getIsRemember());
    showPanel(question, QSize(300, 150));
    QCOMPARE(question.rootObject()->width(), 300.0);
    QSignalSpy yesExit(&question, &ZuBDoubleClicked::yesExit);
    QSignalSpy windowExit(&question, &ZuBDoubleClicked::windowExit);
    if (tick)
        click(question, item(question, "rememberBox"));
    // The clickable area is named after its button, so noButton gives noButtonArea. The temporary
    // bytes live until the whole expression ends, so the pointer stays valid during the search.
    click(question, item(question, (button + "Area").toLatin1().constData()));
    QCOMPARE(question.isYes(), yes);
    QCOMPARE(question.isRemember(), tick);
    QCOMPARE(yesExit.count(), yes ? 1 : 0);
    QCOMPARE(windowExit.count(), yes ? 0 : 1);
    QCOMPARE(warnings.warnings(), QStringList());
}

// The entry closes the menu and asks for the Internet options, in that order; the logo only
// closes it.
void TestZuBSmallWindows::logoMenu()
{
    zutest::ZuTestWarningCapture warnings;
    ZuBrowIcoMenu menu;
    menu.setProductTitle(QStringLiteral("购物浏览器"));
    showPanel(menu, QSize(220, 100));
    // Both signals write to one list because their order matters; two spies would give only
    // counts.
    QStringList heard;
    connect(&menu, &ZuBrowIcoMenu::menuExit, [&heard] { heard << "menuExit"; });
    connect(&menu, &ZuBrowIcoMenu::internetOptionsAsked, [&heard] { heard << "internetOptionsAsked"; });
    click(menu, item(menu, "menuEntryArea"));
    // The extra parentheses keep the macro from splitting the list at its comma.
    QCOMPARE(heard, (QStringList{"menuExit", "internetOptionsAsked"}));
    heard.clear();
    click(menu, item(menu, "menuLogoArea"));
    QCOMPARE(heard, QStringList{"menuExit"});
    QVERIFY(menu.rootObject()->findChildren<QQuickItem *>().size() > 3);
    bool titled = false;
    for (QQuickItem *text : menu.rootObject()->findChildren<QQuickItem *>()) {
        // An item without a text property gives an invalid variant, which reads as an empty string
        // and does not match.
        if (text->property("text").toString() == QStringLiteral("购物浏览器"))
            titled = true;
    }
    QVERIFY(titled);
    QCOMPARE(warnings.warnings(), QStringList());
}

// The picture in its frame: the view asks for the picture's size plus the frame once it is
// ready; the same path twice is one change.
void TestZuBSmallWindows::pictureView()
{
    QTemporaryDir folder;
    QImage picture(60, 25, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(folder.filePath("p.png")));
    const QString path = QUrl::fromLocalFile(folder.filePath("p.png")).toString();

    zutest::ZuTestWarningCapture warnings;
    ZuBShowImage view;
    QSignalSpy pathChanged(&view, &ZuBShowImage::imagePathChanged);
    QSignalSpy rect(&view, &ZuBShowImage::rectChanged);
    // Set before setSource, so that the name is known when the QML is loaded.
    view.rootContext()->setContextProperty(QStringLiteral("ZuBShowImage"), &view);
    view.setSource(QUrl(QStringLiteral("qrc:/ZuBrowser/ZuBPicture.qml")));
    QCOMPARE(view.status(), QQuickView::Ready);
    view.setImagePath(path);
    view.setImagePath(path);
    QCOMPARE(pathChanged.count(), 1);
    // Loading may end after the call returns, hence the wait. The frame adds 4 each way: 60 x 25
    // becomes 64 x 29.
    QTRY_COMPARE(rect.count(), 1);
    QCOMPARE(rect.at(0).at(0).toInt(), 64);
    QCOMPARE(rect.at(0).at(1).toInt(), 29);
    QCOMPARE(warnings.warnings(), QStringList());
}

// A picture that cannot be loaded never reports a size.
void TestZuBSmallWindows::pictureThatDoesNotLoad()
{
    QTemporaryDir folder;
    QVERIFY(ZuBTestFolder::write(folder.filePath("broken.png"), "not a picture"));
    ZuBShowImage view;
    QSignalSpy rect(&view, &ZuBShowImage::rectChanged);
    view.rootContext()->setContextProperty(QStringLiteral("ZuBShowImage"), &view);
    view.setSource(QUrl(QStringLiteral("qrc:/ZuBrowser/ZuBPicture.qml")));
    view.setImagePath(QUrl::fromLocalFile(folder.filePath("broken.png")).toString());
    QQuickItem *image = findItem(view.rootObject(), QStringLiteral("picture"));
    QVERIFY(image);
    // Has to come before the count: a 0 taken earlier could just mean that loading was still under
    // way.
    QTRY_COMPARE(image->property("status").toInt(), 3); // Image.Error
    QCOMPARE(rect.count(), 0);
}

void TestZuBSmallWindows::updaterStart_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("started");

    QTest::newRow("in the program's folder") << "program" << true;
    QTest::newRow("planted in the working folder only") << "working" << false;
    QTest::newRow("not executable") << "not executable" << false;
    QTest::newRow("missing") << "none" << false;
}

// The updater of the program's folder starts there, with that folder as its working folder; one
// planted in the working folder never runs.
void TestZuBSmallWindows::updaterStart()
{
    QFETCH(QString, where);
    QFETCH(bool, started);

    ZuBTestFolder working;
    QTemporaryDir program;
    // The file name is relative, so both its place and its content show in which folder the script
    // ran.
    const QByteArray script = "#!/bin/sh\npwd > started.txt\n";
    if (where == "program")
        QVERIFY(writeProgram(program.filePath("ZuUpdater"), script, true));
    if (where == "not executable")
        QVERIFY(writeProgram(program.filePath("ZuUpdater"), script, false));
    // Executable in each row, so its rights cannot be the reason why it does not run.
    QVERIFY(writeProgram(working.workFile("ZuUpdater"), script, true));

    QCOMPARE(ZuBUpdaterLauncher::start(program.path()), started);
    if (started) {
        // The shell creates the file before pwd fills it, so the wait is for content, not for
        // existence.
        QTRY_VERIFY(!ZuBTestFolder::read(program.filePath("started.txt")).isEmpty());
        // Links in the temporary path are resolved and the newline of pwd is removed, or the same
        // folder could compare as different.
        QCOMPARE(QString::fromLocal8Bit(ZuBTestFolder::read(program.filePath("started.txt"))).trimmed(),
                 QDir(program.path()).canonicalPath());
    }
    QVERIFY(!QFile::exists(working.workFile("started.txt")));
    QVERIFY(!ZuBUpdaterLauncher::start(QStringLiteral("relative/folder")));
}

// Widgets need the full application object, which the guiless variant does not create.
QTEST_MAIN(TestZuBSmallWindows)
#include "tst_zub_smallwindows.moc"
