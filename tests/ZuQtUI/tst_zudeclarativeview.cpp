// The view of the older pages (size, context, "com.zutv" types, wheel, drops) and the
// native-window host around it.
#include "QGlobalMouseWheelManager.h"
#include "QQMLItem_MouseWheel.h"
#include "QWinQuickWidget.h"
#include "ZuDeclarativeView.h"
#include "ZuQMLHelper.h"
#include "ZuTestChild.h"
#include "ZuTestWarningCapture.h"
#include "ZuTestXServer.h"
#include "ZuQuickTestMain.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlProperty>
#include <QQmlContext>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// The handler counts the step signals of "wheel" in turns, so a test can tell a signal from a
// changed value. With a speed of 60, a turn of 120 gives two steps.
const QByteArray kWheelPage = R"(
    import QtQuick 2.2
    import com.zutv 1.0
    Item {
        property int turns: 0
        ItemMouseWheel { objectName: "wheel"; wheelSpeed: 60; onStepChanged: turns = turns + 1 }
        ItemMouseWheel { objectName: "other" }
    })";

// False when the file cannot be opened or not all bytes are taken. Relative paths land in the
// temporary folder that initTestCase() makes current, and the folder of the path must already
// exist.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Sends one vertical turn to the middle of the widget. sendEvent() delivers it synchronously, so
// the view need not be shown and the result can be checked at once. A delta of 120 is one notch of
// a common mouse wheel.
void wheel(QWidget *view, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    QWheelEvent event(at, view->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &event);
}

// A widget that takes drops, as the file browser does.
class DropTarget : public QWidget
{
public:
    DropTarget() { setAcceptDrops(true); }
    // Counters rather than flags, so an event delivered twice would fail the comparison with 1.
    int entered = 0;
    int dropped = 0;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        ++entered;
        event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override
    {
        ++dropped;
        event->acceptProposedAction();
    }
};

} // namespace

// The cases build their own views but share process-wide state: the current folder, the
// ZuQMLHelper instance and the global wheel manager. A case that depends on one of these sets it
// first or compares with its present value.
class TestZuDeclarativeView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeContextAndTypes();
    void wheelSteps_data();
    void wheelSteps();
    void wheelWithoutActiveItem();
    void wheelSpeedZeroRefused();
    void ctrlWheelChangesIconSize();
    void dropsGoToTheHolder();
    void nativeHostFillsItself();
    void nativeHostLoadsFiles();
    void nativeHostOwnedByObject();
    void nativeHostWithoutForeignWindows();
    void nativeHostInsideForeignWindow();

private:
    // Holds the current folder of the whole run, so it must live as long as the test object.
    QTemporaryDir m_work;
};

void TestZuDeclarativeView::initTestCase()
{
    // The view makes the icon cache in the current folder.
    QVERIFY(m_work.isValid());
    QVERIFY(QDir::setCurrent(m_work.path()));
}

void TestZuDeclarativeView::sizeContextAndTypes()
{
    // Declared before the view so that it also records what is reported while the view is
    // destroyed.
    zutest::ZuTestWarningCapture guard;
    ZuDeclarativeView view;
    QCOMPARE(view.GetWidth(), 100);
    QCOMPARE(view.GetHeight(), 100);
    QCOMPARE(view.resizeMode(), QQuickWidget::SizeRootObjectToView);
    // The page binds its width and height to this name, so it must be in the context before
    // setSource() creates the page.
    view.rootContext()->setContextProperty("ZU_QuickWidget", &view);
    // One page reaches all that is checked below: the size through the context, the singletons,
    // and the three creatable types, whose starting values are gathered in "made".
    QVERIFY(writeFile("page.qml", R"(
        import QtQuick 2.2
        import com.zutv 1.0
        Rectangle {
            width: ZU_QuickWidget.ZU_Width; height: ZU_QuickWidget.ZU_Height
            property int iconSize: ZuQMLHelper.iconSize
            property bool timer: ZuQMLTimer !== null && ZuQMLDebuger !== null
            property var made: [tree.getItemCount(), cmdTree.getTreeListItemCount(), command.id]
            TreeItemFile { id: tree }
            TreeCmdItemFile { id: cmdTree }
            ZuQuickCmd { id: command }
        })"));
    view.setSource(QUrl::fromLocalFile(QDir::current().absoluteFilePath("page.qml")));
    QCOMPARE(view.status(), QQuickWidget::Ready);
    // Attached only now, so signals from before the resize are not counted.
    QSignalSpy sized(&view, &ZuDeclarativeView::SizeChanged);
    view.resize(320, 240);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Showing the view may resize it again, so only a lower bound holds.
    QVERIFY(sized.count() >= 1);
    QCOMPARE(view.GetWidth(), 320);
    QCOMPARE(view.rootObject()->height(), 240.0);
    QCOMPARE(view.rootObject()->property("iconSize").toInt(), ZuQMLHelper::instance()->GetIconSize());
    QVERIFY(view.rootObject()->property("timer").toBool());
    QCOMPARE(view.rootObject()->property("made").toList(), (QVariantList{0, 0, 0}));
    QCOMPARE(guard.warnings(), QStringList());
}

void TestZuDeclarativeView::wheelSteps_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("step");

    // The step is the delta divided by the speed of 60 and cut to a whole number: 120 gives 2,
    // -120 gives -2, and 30 gives 0.
    QTest::newRow("one notch up") << 120 << 2;
    QTest::newRow("one notch down") << -120 << -2;
    QTest::newRow("less than the speed") << 30 << 0;
}

void TestZuDeclarativeView::wheelSteps()
{
    QFETCH(int, delta);
    QFETCH(int, step);

    ZuDeclarativeView view;
    QQmlComponent component(view.engine());
    component.setData(kWheelPage, QUrl());
    std::unique_ptr<QObject> page(component.create(view.rootContext()));
    QVERIFY(page);
    auto *item = page->findChild<QQMLItem_MouseWheel *>("wheel");
    // Activating the item makes it the current one of the global manager, and the view hands the
    // turn to that item. Without this line the wheel event would have no receiver.
    item->setProperty("activeState", 1);
    QCOMPARE(QGlobalMouseWheelManager::instance()->GetCurrentItem(), item);

    wheel(&view, delta);
    QCOMPARE(item->property("step").toInt(), step);
    // The signal comes once per turn, not once per step, and also for the delta of 30, where the
    // step is 0.
    QCOMPARE(page->property("turns").toInt(), 1);
}

void TestZuDeclarativeView::wheelWithoutActiveItem()
{
    ZuDeclarativeView view;
    QQmlComponent component(view.engine());
    component.setData(kWheelPage, QUrl());
    std::unique_ptr<QObject> page(component.create(view.rootContext()));
    auto *item = page->findChild<QQMLItem_MouseWheel *>("wheel");

    // The active item has gone: nothing receives the turn.
    {
        // The item dies at the end of this block while it is still the current one. The manager
        // must then hold null instead of a pointer to a destroyed object.
        QQMLItem_MouseWheel gone;
        gone.SetActiveState(1);
    }
    QCOMPARE(QGlobalMouseWheelManager::instance()->GetCurrentItem(), nullptr);
    wheel(&view, 120);

    // Activated with the state 0, the item is current but takes no steps.
    item->setProperty("activeState", 0);
    // Neither this turn nor the one before may leave a trace: turns staying at 0 shows that not
    // even the signal was sent.
    wheel(&view, 120);
    QCOMPARE(item->property("step").toInt(), 0);
    QCOMPARE(page->property("turns").toInt(), 0);
}

void TestZuDeclarativeView::wheelSpeedZeroRefused()
{
    ZuDeclarativeView view;
    QQmlComponent component(view.engine());
    component.setData(kWheelPage, QUrl());
    std::unique_ptr<QObject> page(component.create(view.rootContext()));
    auto *item = page->findChild<QQMLItem_MouseWheel *>("wheel");
    // Has to be announced before the write. The case fails if the message never comes, so this
    // also checks that the refusal is reported.
    QTest::ignoreMessage(QtWarningMsg, "ItemMouseWheel: a wheel speed of 0 is refused");
    QQmlProperty::write(item, "wheelSpeed", 0);
    // The refused write leaves the speed from the page in force, so the turn of -240 below gives
    // -240 / 60 = -4 steps.
    QCOMPARE(item->GetWheelSpeed(), 60);
    item->SetActiveState(1);
    wheel(&view, -240);
    QCOMPARE(item->GetStep(), -4);
}

void TestZuDeclarativeView::ctrlWheelChangesIconSize()
{
    ZuDeclarativeView view;
    ZuQMLHelper *helper = ZuQMLHelper::instance();
    // The helper is shared by the whole process, so the case sets its own starting value. One
    // notch with Ctrl held changes the size by 10: 200 becomes 210, and two notches down bring it
    // to 190.
    helper->SetIconSize(200);
    wheel(&view, 120, Qt::ControlModifier);
    QCOMPARE(helper->GetIconSize(), 210);
    wheel(&view, -120, Qt::ControlModifier);
    wheel(&view, -120, Qt::ControlModifier);
    QCOMPARE(helper->GetIconSize(), 190);
}

// Events are sent to the view alone, yet the parent widget has to receive them, and its acceptance
// has to come back on the event that was sent to the view.
void TestZuDeclarativeView::dropsGoToTheHolder()
{
    DropTarget holder;
    auto *view = new ZuDeclarativeView(&holder);
    QVERIFY(view->acceptDrops());
    // The drag and drop events keep only a pointer to this data, so it must outlive both.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QCOMPARE(holder.entered, 1);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    QCOMPARE(holder.dropped, 1);
}

void TestZuDeclarativeView::nativeHostFillsItself()
{
    QWinQuickWidget host;
    ZuDeclarativeView *view = host.GetDeclarativeView();
    QVERIFY(view);
    QCOMPARE(view->parentWidget(), &host);
    host.resize(800, 600);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCOMPARE(view->geometry(), QRect(0, 0, 800, 600));
    host.resize(300, 200);
    // Once the window is shown a resize may reach the child later through the event loop, so the
    // comparison is retried.
    QTRY_COMPARE(view->geometry(), QRect(0, 0, 300, 200));
}

void TestZuDeclarativeView::nativeHostLoadsFiles()
{
    zutest::ZuTestWarningCapture guard;
    // writeFile() cannot make folders, so this one has to exist before the second page is written.
    QVERIFY(QDir().mkpath("ZuSystem"));
    QVERIFY(writeFile("first.qml", "import QtQuick 2.2\nItem { objectName: 'first' }\n"));
    // A page on disk uses the library's components.
    QVERIFY(writeFile("ZuSystem/Second.qml", "import QtQuick 2.2\nimport \"qrc:/ZuQtUI/QML\"\n"
                                              "Item { objectName: 'second'; width: ZU_QuickWidget.ZU_Width\n"
                                              "       ZuSplitLine { objectName: 'line' } }\n"));
    QWinQuickWidget host;
    host.resize(400, 300);
    host.LoadFile(QDir::current().absoluteFilePath("first.qml"));
    ZuDeclarativeView *view = host.GetDeclarativeView();
    QCOMPARE(view->rootObject()->objectName(), QString("first"));

    // A relative path is taken from the current folder; the same view shows the second file.
    host.LoadFile("ZuSystem/Second.qml");
    QCOMPARE(host.GetDeclarativeView(), view);
    QCOMPARE(view->status(), QQuickWidget::Ready);
    // The relative path has been made absolute against the current folder before it became a URL.
    QCOMPARE(view->source(), QUrl::fromLocalFile(QDir::current().absoluteFilePath("ZuSystem/Second.qml")));
    QCOMPARE(view->rootObject()->objectName(), QString("second"));
    QVERIFY(view->rootObject()->findChild<QQuickItem *>("line"));
    // The host sets this context property by itself; no line of this case does it. The width
    // binding of the second page needs it.
    QCOMPARE(view->rootContext()->contextProperty("ZU_QuickWidget").value<QObject *>(), view);
    QCOMPARE(host.styleSheet(), QString("background-color:#FF00FF"));
    QCOMPARE(guard.warnings(), QStringList());
}

void TestZuDeclarativeView::nativeHostOwnedByObject()
{
    auto owner = std::make_unique<QObject>();
    // The owner is a plain QObject and cannot be a parent widget, so the host stays a window of
    // its own. It must still be deleted with its owner, which the QPointer shows by turning null.
    QPointer<QWinQuickWidget> host = new QWinQuickWidget(0, owner.get(), Qt::Tool);
    QVERIFY(host->isWindow());
    QVERIFY(host->windowFlags() & Qt::Tool);
    QCOMPARE(host->parentWidget(), nullptr);
    owner.reset();
    QVERIFY(host.isNull());
}

// A platform that cannot embed into a foreign window (the offscreen one) shows the host as a
// window of its own.
void TestZuDeclarativeView::nativeHostWithoutForeignWindows()
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("needs a platform without foreign windows");
    zutest::ZuTestWarningCapture guard;
    QWinQuickWidget host(WId(4660));
    QVERIFY(host.isWindow());
    host.resize(200, 100);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCOMPARE(host.GetDeclarativeView()->geometry(), QRect(0, 0, 200, 100));
    // The id in the text is the one given to the constructor. Only the last warning is compared,
    // so earlier ones do not matter here.
    QCOMPARE(guard.warnings().last(),
             QString("QWinQuickWidget: cannot embed into the native window 4660; shown as a window of its own"));
}

// Needs a platform with foreign windows: on any other the case runs again in a child on the xcb
// platform, against an X server of its own.
void TestZuDeclarativeView::nativeHostInsideForeignWindow()
{
    // The child runs this same function with the platform set to xcb, so it skips this branch and
    // does the real check below instead of starting another child.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        zutest::ZuTestXServer server;
        QString error;
        // A machine where the X server cannot be started skips the case instead of failing it.
        if (!server.Start(&error))
            QSKIP(qPrintable(error));
        // The name must match the slot exactly, because the child finds the function by it. The
        // server is a local of this block and so stays up until the child has finished.
        const zutest::ZuTestChildOutcome child = zutest::RunTestFunctionInChild(
            QStringLiteral("nativeHostInsideForeignWindow"),
            {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}, {QStringLiteral("DISPLAY"), server.Display()}});
        QVERIFY2(child.passed, qPrintable(child.output));
        return;
    }
    QWidget nativeParent;
    nativeParent.resize(400, 300);
    nativeParent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&nativeParent));
    {
        // The inner block ends the host before the last check, which needs the native parent to
        // have outlived it.
        QWinQuickWidget host(nativeParent.winId());
        host.resize(300, 200);
        host.show();
        QVERIFY(host.windowHandle());
        QWindow *foreign = host.windowHandle()->parent();
        QVERIFY(foreign);
        // Ids are compared, not pointers: a foreign window is wrapped in a QWindow object of its
        // own, distinct from the one that belongs to nativeParent.
        QCOMPARE(foreign->winId(), nativeParent.winId());
        QCOMPARE(host.GetDeclarativeView()->geometry(), QRect(0, 0, 300, 200));
    }
    QVERIFY(nativeParent.isVisible()); // the host's end leaves the native parent alone
}

// The macro chooses the offscreen platform unless the environment names one, so by default
// nativeHostWithoutForeignWindows() runs in this process and the foreign window case goes through
// a child.
ZU_QUICK_TEST_MAIN(TestZuDeclarativeView)
#include "tst_zudeclarativeview.moc"
