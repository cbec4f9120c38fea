// The page shower: its pages, the slide show's steps, buttons and dots. Built twice, against the
// UI library and against the updater's build of it, which shows the same pages.
#include "PageInfo.h"
#include "ZuDeclarativeView.h"
#include "ZuPageShower.h"
#include "ZuTestWarningCapture.h"
#include "support/ZuQuickTestMain.h"

#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>

using zupage_shower::PageInfo;
using zupage_shower::ZuPageShower;

namespace {

QList<PageInfo *> makePages(const QStringList &pictures)
{
    QList<PageInfo *> pages;
    for (const QString &picture : pictures)
        pages << new PageInfo("qrc:/ZuQtUI/QML/zuimages/" + picture);
    return pages;
}

const QStringList kThreePictures{"logo.png", "webBackground.png", "upImage.png"};

// A shown page shower and its QML.
class Show
{
public:
    explicit Show(const QList<PageInfo *> &pages)
        : dialog(pages)
    {
        dialog.resize(650, 400);
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            qWarning("the page shower was not exposed");
        view = dialog.findChild<ZuDeclarativeView *>();
        frame();
    }

    QQuickItem *root() const { return view->rootObject(); }
    QQuickItem *item(const QString &name) const { return find(name, root()); }
    // Depth first through the visual tree, where the delegates of views are.
    static QQuickItem *find(const QString &name, QQuickItem *under)
    {
        for (QQuickItem *child : under->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = find(name, child))
                return found;
        }
        return nullptr;
    }
    int current() const { return root()->property("currentIndex").toInt(); }
    // The current index and whether the left and the right button show.
    QString state() const
    {
        return QString("%1 %2 %3")
            .arg(current())
            .arg(item("leftButton")->isVisible() ? "left" : "-")
            .arg(item("rightButton")->isVisible() ? "right" : "-");
    }
    void frame()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        view->grabFramebuffer();
    }
    void click(QQuickItem *target)
    {
        frame();
        const QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
        frame();
    }
    // The dot of page n; the dots are made when the list lays itself out.
    QQuickItem *dot(int n)
    {
        frame();
        return find(QString("dot%1").arg(n), item("dotList"));
    }

    zutest::ZuTestWarningCapture guard;
    ZuPageShower dialog;
    ZuDeclarativeView *view = nullptr;
};

} // namespace

class TestZuPageShower : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void showStepsOnAndStopsAtTheLastPage();
    void buttonsAndDots_data();
    void buttonsAndDots();
    void setPagesReplacesThePages();
    void pagesDieWithTheDialog();

private:
    QTemporaryDir m_work;
};

void TestZuPageShower::initTestCase()
{
    // The view keeps its icon cache in the current folder.
    QVERIFY(m_work.isValid());
    QVERIFY(QDir::setCurrent(m_work.path()));
}

void TestZuPageShower::cleanup()
{
    ZuPageShower::SetShowIntervalForTests(0);
}

// Every page is shown in turn and the show stops at the last one. The steps are counted as they
// come, so a busy machine may be slow but cannot make the test miss one.
void TestZuPageShower::showStepsOnAndStopsAtTheLastPage()
{
    ZuPageShower::SetShowIntervalForTests(150);
    Show show(makePages(kThreePictures));
    QCOMPARE(show.dialog.GetShowInterval(), 150);
    QCOMPARE(show.state(), QString("0 - right"));
    QObject *timer = show.root()->findChild<QObject *>("showTimer");
    QVERIFY(timer);
    QCOMPARE(timer->property("interval").toInt(), 150);
    QSignalSpy ticks(timer, SIGNAL(triggered()));
    // The timer steps by one page at a time: two steps from the first page are the second and
    // then the third.
    QSignalSpy steps(show.root(), SIGNAL(currentIndexChanged()));
    QTRY_VERIFY_WITH_TIMEOUT(steps.count() >= 2, 20000);
    QCOMPARE(show.current(), 2);
    QCOMPARE(steps.count(), 2);
    QCOMPARE(show.item("dotList")->property("currentIndex").toInt(), 2);

    // The timer goes on ticking, and the show stays on the last page.
    const int ticksAtTheEnd = ticks.count();
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= ticksAtTheEnd + 3, 20000);
    QCOMPARE(steps.count(), 2);
    QCOMPARE(show.state(), QString("2 left -"));
    QCOMPARE(show.guard.warnings(), QStringList());
}

void TestZuPageShower::buttonsAndDots_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("states");

    QTest::newRow("right button") << QStringList{"rightButton", "rightButton"}
                                  << QStringList{"1 left right", "2 left -"};
    QTest::newRow("back with the left button") << QStringList{"rightButton", "leftButton"}
                                               << QStringList{"1 left right", "0 - right"};
    QTest::newRow("third dot") << QStringList{"dot2"} << QStringList{"2 left -"};
    QTest::newRow("dots both ways") << QStringList{"dot2", "dot0", "dot1"}
                                    << QStringList{"2 left -", "0 - right", "1 left right"};
    QTest::newRow("dot, then button") << QStringList{"dot2", "leftButton"} << QStringList{"2 left -", "1 left right"};
}

// After each click the index, the lit dot and the buttons follow.
void TestZuPageShower::buttonsAndDots()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, states);

    Show show(makePages(kThreePictures));
    QCOMPARE(show.dialog.GetShowInterval(), 10000);
    for (int i = 0; i < clicks.size(); ++i) {
        const QString &name = clicks.at(i);
        show.click(name.startsWith("dot") ? show.dot(name.mid(3).toInt()) : show.item(name));
        QCOMPARE(show.state(), states.at(i));
        for (int n = 0; n < 3; ++n)
            QCOMPARE(show.dot(n)->property("isLight").toBool(), n == show.current());
    }
    QTRY_COMPARE(show.item("imageListView")->property("contentX").toDouble(), show.current() * 650.0);
    QCOMPARE(show.guard.warnings(), QStringList());
}

void TestZuPageShower::setPagesReplacesThePages()
{
    QList<PageInfo *> first = makePages(kThreePictures);
    QList<QPointer<PageInfo>> watched(first.begin(), first.end());
    Show show(first);
    QSignalSpy changed(&show.dialog, &ZuPageShower::onPagesChanged);

    // A page handed over again stays; the others go.
    QList<PageInfo *> second = makePages({"downImage.png"});
    second.prepend(first.at(1));
    show.dialog.SetPages(second);
    QCOMPARE(changed.count(), 1);
    show.frame();
    QVERIFY(watched.at(0).isNull());
    QVERIFY(!watched.at(1).isNull());
    QVERIFY(watched.at(2).isNull());
    QCOMPARE(show.dialog.GetPages(), (QList<QObject *>{second.at(0), second.at(1)}));
    QCOMPARE(show.item("imageListView")->property("count").toInt(), 2);
    QCOMPARE(show.state(), QString("0 - right"));
    QCOMPARE(show.guard.warnings(), QStringList());
}

void TestZuPageShower::pagesDieWithTheDialog()
{
    QList<PageInfo *> pages = makePages(kThreePictures);
    QList<QPointer<PageInfo>> watched(pages.begin(), pages.end());
    {
        Show show(pages);
        QCOMPARE(show.dialog.property("pages").value<QList<QObject *>>().size(), 3);
        QCOMPARE(pages.at(2)->GetPath(), QString("qrc:/ZuQtUI/QML/zuimages/upImage.png"));
        QCOMPARE(show.guard.warnings(), QStringList());
    }
    for (const QPointer<PageInfo> &page : watched)
        QVERIFY(page.isNull());
}

ZU_QUICK_TEST_MAIN(TestZuPageShower)
#include "tst_zupageshower.moc"
