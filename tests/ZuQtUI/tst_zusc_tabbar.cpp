/*
 * Checks the tab strip from both sides: as a plain C++ list of tabs, and as the QML item that
 * draws them and takes the mouse. The first tests build a ZuSC_TabBar directly and call its
 * methods; the later ones load a document, fetch the control by its controlName, insert tabs and
 * wait for a frame before looking for the delegates named tab_0, tab_1 and so on. A recorder turns
 * the bar's signals into a list of strings, so one comparison covers which signals came, with what
 * index and in what order. The last tests use a local request probe to see what the strip fetches.
 */
#include "ZuQmlTestHost.h"
#include "ZuQuickTestMain.h"
#include "ZuRequestProbe.h"
#include "ZuSC_CloseTab.h"
#include "ZuSC_TabBar.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>

#include <cstring>

using zutest::ZuQmlTestHost;

namespace {

// The bar's signals in the order they came, as "name(index)".
class BarRecorder
{
public:
    // The connections have no context object and capture this, so the bar must not signal after
    // the recorder is gone. Each test declares the recorder after its bar and makes its calls
    // while both live.
    explicit BarRecorder(ZuSC_TabBar *bar)
    {
        // A lambda that makes lambdas: each result keeps its signal's name and appends to the same
        // list. For example, record("clicked") called with 3 adds "clicked(3)".
        auto record = [this](const char *name) { return [this, name](int index) { seen << QString("%1(%2)").arg(name).arg(index); }; };
        QObject::connect(bar, &ZuSC_TabBar::clicked, record("clicked"));
        QObject::connect(bar, &ZuSC_TabBar::doubleClicked, record("doubleClicked"));
        QObject::connect(bar, &ZuSC_TabBar::closeClicked, record("closeClicked"));
        QObject::connect(bar, &ZuSC_TabBar::closeLeftClicked, record("closeLeftClicked"));
        QObject::connect(bar, &ZuSC_TabBar::closeRightClicked, record("closeRightClicked"));
        QObject::connect(bar, &ZuSC_TabBar::favoriteBtnClicked, record("favoriteBtnClicked"));
        // This signal carries the tab and not its index, so the place is looked up when the signal
        // comes. A tab that is no longer in the bar would show as -1.
        QObject::connect(bar, &ZuSC_TabBar::copyClicked, [this, bar](ZuSC_CloseTab *tab) {
            seen << QString("copyClicked(%1)").arg(bar->findTabIndex(tab));
        });
        QObject::connect(bar, &ZuSC_TabBar::refreshClicked, [this] { seen << "refreshClicked()"; });
    }
    // One list for all signals, because some tests depend on the order between different signals.
    QStringList seen;
};

// The item copies contentWidth into its own property on each change. Starting at -1, that property
// also shows whether a change was ever reported.
const QByteArray kTabBarDocument = R"(
    import QtQuick 2.2
    Item {
        ZuSC_TabBar { objectName: "bar"; controlName: "webTabBar"; width: 1000; height: 27
                      property int reported: -1; onContentWidthChanged: reported = contentWidth }
    })";

// The strip beside a text in styled format, which shows what markup in a title would do.
const QByteArray kTabBarAndStyledText = R"(
    import QtQuick 2.2
    Item {
        ZuSC_TabBar { controlName: "webTabBar"; width: 1000; height: 27 }
        Text { objectName: "styled"; y: 30; textFormat: Text.StyledText }
    })";

QStringList tabNames(ZuSC_TabBar &bar)
{
    QStringList names;
    for (int i = 0; i < bar.getTabCount(); ++i)
        names << bar.getTab(i)->getTabName();
    return names;
}

} // namespace

// The slots whose names end in _data fill the table for the slot of the same name without that
// ending, which Qt Test then runs once per row.
class TestZuSCTabBar : public QObject
{
    Q_OBJECT

private slots:
    void insertPositions();
    void currentTab();
    void removeTab();
    void tabMethodsSignalIndex_data();
    void tabMethodsSignalIndex();
    void mouseAndMenuInQml_data();
    void mouseAndMenuInQml();
    void tabWidths_data();
    void tabWidths();
    void closeFromOwnHandlerRepeatedly();
    void titleShownAsPlainText();
    void siteIcons();
};

void TestZuSCTabBar::insertPositions()
{
    ZuSC_TabBar bar(11);
    QSignalSpy changed(&bar, &ZuSC_TabBar::tabListChanged);
    bar.insertTab(0, "b");
    bar.insertTab(0, "a");
    // Places out of range are clamped: 99 appends and -5 goes to the front. The list grows as b; a
    // b; a b d; first a b d; and the insertion at 3 then puts c before d.
    bar.insertTab(99, "d");
    bar.insertTab(-5, "first");
    bar.insertTab(3, "c");
    QCOMPARE(tabNames(bar), (QStringList{"first", "a", "b", "c", "d"}));
    QCOMPARE(changed.count(), 5);
    QCOMPARE(bar.getTabList().size(), 5);
    QCOMPARE(bar.getTab(5), nullptr);
    QCOMPARE(bar.getTab(-1), nullptr);
    ZuSC_CloseTab *c = bar.getTab(3);
    QVERIFY(c->isShowClose());
    QVERIFY(!c->isCurrentTab());

    // Indices in signals follow the tab's place at the time.
    BarRecorder recorder(&bar);
    c->qml_Click();
    bar.insertTab(0, "new");
    c->qml_Click();
    QCOMPARE(recorder.seen, (QStringList{"clicked(3)", "clicked(4)"}));
}

void TestZuSCTabBar::currentTab()
{
    ZuSC_TabBar bar(11);
    for (int i = 0; i < 3; ++i)
        bar.insertTab(i, QString::number(i));
    // Inserting tabs selects none of them, so the current index stays -1 until it is set.
    QCOMPARE(bar.getCurrentTab(), -1);
    QSignalSpy second(bar.getTab(1), &ZuSC_CloseTab::currentTabChanged);
    bar.setCurrentTab(1);
    // Choosing the same tab again must not signal a second time.
    bar.setCurrentTab(1);
    QCOMPARE(second.count(), 1);
    QCOMPARE(bar.getCurrentTab(), 1);
    // An index past the end clears the selection instead of being ignored. Tab 1 loses its mark,
    // which is the second signal counted below.
    bar.setCurrentTab(7);
    QCOMPARE(bar.getCurrentTab(), -1);
    QCOMPARE(second.count(), 2);
}

void TestZuSCTabBar::removeTab()
{
    ZuSC_TabBar bar(11);
    for (int i = 0; i < 3; ++i)
        bar.insertTab(i, QString::number(i));
    QSignalSpy changed(&bar, &ZuSC_TabBar::tabListChanged);
    // Removing at an index out of range takes nothing away but still signals the list once per
    // call, so a listener cannot take that signal as proof of a change.
    bar.removeTab(3);
    bar.removeTab(-1);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(bar.getTabCount(), 3);

    // Watches the tab object itself, because leaving the list and being deleted are two separate
    // steps.
    QPointer<ZuSC_CloseTab> removed = bar.getTab(1);
    BarRecorder recorder(&bar);
    // The tab leaves the list at once, but its object must survive until events are processed.
    // That lets a tab be removed from inside its own call, and a late call on it must reach no
    // listener of the bar.
    bar.removeTab(1);
    QCOMPARE(tabNames(bar), (QStringList{"0", "2"}));
    QCOMPARE(bar.findTabIndex(removed), -1);
    removed->qml_ClickClose(); // a late call of a tab that has left its bar
    QCOMPARE(recorder.seen, QStringList());
    ZuQmlTestHost::settle();
    QVERIFY(removed.isNull());
}

void TestZuSCTabBar::tabMethodsSignalIndex_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("click") << QByteArray("qml_Click") << QStringList{"clicked(2)"};
    QTest::newRow("double click") << QByteArray("qml_DoubleClick") << QStringList{"doubleClicked(2)"};
    QTest::newRow("close") << QByteArray("qml_ClickClose") << QStringList{"closeClicked(2)"};
    // Right comes before left for a reason: closing the tabs to the right of index 2 leaves this
    // tab at 2, so the index in the second signal still fits. Closing the left side first would
    // have moved the tab to 0.
    QTest::newRow("close others: right side first")
        << QByteArray("qml_ClickCloseOthers") << QStringList{"closeRightClicked(2)", "closeLeftClicked(2)"};
    QTest::newRow("close left") << QByteArray("qml_ClickCloseLeft") << QStringList{"closeLeftClicked(2)"};
    QTest::newRow("close right") << QByteArray("qml_ClickCloseRight") << QStringList{"closeRightClicked(2)"};
    QTest::newRow("favorite") << QByteArray("qml_ClickFavorite") << QStringList{"favoriteBtnClicked(2)"};
    QTest::newRow("copy carries the tab") << QByteArray("qml_ClickCopy") << QStringList{"copyClicked(2)"};
    QTest::newRow("refresh carries nothing") << QByteArray("qml_ClickRefresh") << QStringList{"refreshClicked()"};
}

void TestZuSCTabBar::tabMethodsSignalIndex()
{
    QFETCH(QByteArray, method);
    QFETCH(QStringList, expected);

    // Five tabs with the middle one under test, so there are neighbours on both sides and index 2
    // cannot be confused with either end.
    ZuSC_TabBar bar(11);
    for (int i = 0; i < 5; ++i)
        bar.insertTab(i, QString::number(i));
    BarRecorder recorder(&bar);
    // Called by name, which fails here if the method is missing from the meta-object.
    QVERIFY(QMetaObject::invokeMethod(bar.getTab(2), method.constData()));
    QCOMPARE(recorder.seen, expected);
}

void TestZuSCTabBar::mouseAndMenuInQml_data()
{
    // An action that is not a mouse action is also the object name of a menu entry, so the names
    // in this column must match those in the QML.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("left click") << "left" << QStringList{"clicked(1)"};
    QTest::newRow("middle click closes") << "middle" << QStringList{"closeClicked(1)"};
    // The first press already counts as a click, so a double click gives one clicked and then one
    // doubleClicked, not two of the former.
    QTest::newRow("double click") << "double" << QStringList{"clicked(1)", "doubleClicked(1)"};
    QTest::newRow("close button") << "closeButton" << QStringList{"closeClicked(1)"};
    QTest::newRow("menu: close") << "menuClose" << QStringList{"closeClicked(1)"};
    QTest::newRow("menu: close others") << "menuCloseOthers" << QStringList{"closeRightClicked(1)", "closeLeftClicked(1)"};
    QTest::newRow("menu: close left") << "menuCloseLeft" << QStringList{"closeLeftClicked(1)"};
    QTest::newRow("menu: close right") << "menuCloseRight" << QStringList{"closeRightClicked(1)"};
    QTest::newRow("menu: favourite") << "menuFavorite" << QStringList{"favoriteBtnClicked(1)"};
    QTest::newRow("menu: copy") << "menuCopy" << QStringList{"copyClicked(1)"};
    QTest::newRow("menu: refresh") << "menuRefresh" << QStringList{"refreshClicked()"};
}

void TestZuSCTabBar::mouseAndMenuInQml()
{
    QFETCH(QString, action);
    QFETCH(QStringList, expected);

    ZuQmlTestHost test(QSize(1000, 40));
    QVERIFY(test.load(kTabBarDocument));
    auto *bar = test.control<ZuSC_TabBar>("webTabBar");
    for (int i = 0; i < 3; ++i)
        bar->insertTab(i, QString("tab %1").arg(i));
    // The tab items must exist before they are looked up, so the strip gets a frame to make them
    // after the inserts.
    test.frame();
    QQuickItem *tab = test.find("tab_1");
    QVERIFY(tab);
    QQuickItem *area = test.find("tabMouseArea", tab);

    BarRecorder recorder(bar);
    if (action == "left") {
        test.click(area, Qt::LeftButton, {30, 10});
    } else if (action == "middle") {
        test.click(area, Qt::MiddleButton, {30, 10});
    } else if (action == "double") {
        test.doubleClick(area, {30, 10});
    } else if (action == "closeButton") {
        test.click(test.find("buttonMouseArea", test.find("tabCloseButton", tab)));
    } else {
        test.click(area, Qt::RightButton, {30, 10}); // opens the menu for this tab
        // Looked up as a plain QObject, since a menu entry need not be a visual item. Its trigger
        // method is invoked directly, which avoids having to aim a click into the open menu.
        QObject *entry = test.root()->findChild<QObject *>(action);
        QVERIFY(entry);
        QMetaObject::invokeMethod(entry, "trigger");
        ZuQmlTestHost::settle();
    }
    QCOMPARE(recorder.seen, expected);
    QCOMPARE(test.warnings(), QStringList());
}

void TestZuSCTabBar::tabWidths_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<qreal>("tabWidth");
    QTest::addColumn<int>("reported");

    // A tab is 225 wide as long as there is room: 3 times 225 is 675, which is also the content
    // width reported.
    QTest::newRow("three tabs fit") << 3 << qreal(225) << 675;
    // Eight tabs of 225 would need 1800, so the strip's 1000 is divided evenly, giving 125 each.
    QTest::newRow("eight tabs share the strip") << 8 << qreal(125) << 1000;
}

void TestZuSCTabBar::tabWidths()
{
    QFETCH(int, tabs);
    QFETCH(qreal, tabWidth);
    QFETCH(int, reported);

    ZuQmlTestHost test(QSize(1000, 40));
    QVERIFY(test.load(kTabBarDocument));
    auto *bar = test.control<ZuSC_TabBar>("webTabBar");
    for (int i = 0; i < tabs; ++i)
        bar->insertTab(i, QString::number(i));
    // One tab is made current so that the loop also covers the selected tab, which must be as wide
    // as the others.
    bar->setCurrentTab(0);
    test.frame();
    for (int i = 0; i < tabs; ++i)
        QCOMPARE(test.find(QString("tab_%1").arg(i))->width(), tabWidth);
    QCOMPARE(test.find("bar")->property("reported").toInt(), reported);
    QCOMPARE(test.warnings(), QStringList());
}

// The browser removes a tab in answer to the tab's own close call; doing so again and again,
// from the close button and the middle button, must leave nothing dangling.
void TestZuSCTabBar::closeFromOwnHandlerRepeatedly()
{
    ZuQmlTestHost test(QSize(1000, 40));
    QVERIFY(test.load(kTabBarDocument));
    auto *bar = test.control<ZuSC_TabBar>("webTabBar");
    // Removes the tab while the call that started in that same tab is still running, which is the
    // case under test.
    connect(bar, &ZuSC_TabBar::closeClicked, bar, &ZuSC_TabBar::removeTab);
    connect(bar, &ZuSC_TabBar::closeRightClicked, bar, [bar](int index) {
        while (bar->getTabCount() > index + 1)
            bar->removeTab(index + 1);
    });
    // Refilling an emptied bar three times shows that it stays usable after its last tab has gone.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 12; ++i)
            bar->insertTab(i, QString::number(i));
        ZuQmlTestHost::settle();
        int expected = 12;
        while (bar->getTabCount() > 0) {
            // After each removal the next tab moves up to index 0, so tab_0 has to be looked up
            // again; the item found in the previous pass may be gone.
            QQuickItem *tab = test.find("tab_0");
            QVERIFY(tab);
            // Alternates the two ways of closing: at 12 tabs the middle button is used, at 11 the
            // close button, and so on down to none.
            if (expected % 2)
                test.click(test.find("buttonMouseArea", test.find("tabCloseButton", tab)));
            else
                test.click(test.find("tabMouseArea", tab), Qt::MiddleButton, {30, 10});
            QCOMPARE(bar->getTabCount(), --expected);
        }
    }
    QCOMPARE(test.warnings(), QStringList());
}

// A page's title reaches the strip as it is: its markup is shown as text, and an image it names
// is never fetched (the same markup as styled text is).
void TestZuSCTabBar::titleShownAsPlainText()
{
    zutest::ZuRequestProbe probe;
    QVERIFY(probe.isListening());
    ZuQmlTestHost test(QSize(1000, 60));
    QVERIFY(test.load(kTabBarAndStyledText));
    auto *bar = test.control<ZuSC_TabBar>("webTabBar");
    // Holds both formatting and an image at the probe's own address, so either kind of
    // interpretation would show.
    const QString title = "<b>Sale</b><img src=\"" + probe.baseUrl() + "/title.png\">";
    bar->insertTab(0, title);
    test.frame();
    QQuickItem *name = test.find("tabName", test.find("tab_0"));
    QVERIFY(name);
    QCOMPARE(name->property("text").toString(), title);
    QCOMPARE(name->property("textFormat").toInt(), 0); // Text.PlainText

    // The counter-check: a styled text with the same kind of image does cause a request. Without
    // it, an empty list of requests might only mean that the probe hears nothing.
    test.find("styled")->setProperty("text", "<img src=\"" + probe.baseUrl() + "/styled.png\">");
    test.frame();
    QTRY_VERIFY(probe.paths().contains("/styled.png"));
    // The list must hold this one path. The title was shown earlier, so a request for title.png
    // would stand here as well.
    QCOMPARE(probe.paths(), QStringList{"/styled.png"});
    QCOMPARE(test.warnings(), QStringList());
}

// A tab shows its site's "/favicon.ico"; a site without one shows none, and nothing is said
// about it.
void TestZuSCTabBar::siteIcons()
{
    // A real 16 by 16 PNG is made in memory, so the test needs no picture file and can recognise
    // the icon by its size.
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    zutest::ZuRequestProbe withIcon;
    withIcon.answer("/favicon.ico", "image/png", png);
    zutest::ZuRequestProbe withoutIcon;
    QVERIFY(withIcon.isListening() && withoutIcon.isListening());

    ZuQmlTestHost test(QSize(1000, 60));
    QVERIFY(test.load(kTabBarDocument));
    auto *bar = test.control<ZuSC_TabBar>("webTabBar");
    bar->insertTab(0, "with")->setIcon(withIcon.baseUrl().mid(int(strlen("http://"))));
    bar->insertTab(1, "without")->setIcon(withoutIcon.baseUrl().mid(int(strlen("http://"))));
    test.frame();
    QQuickItem *shown = test.find("tabIcon", test.find("tab_0"));
    QQuickItem *none = test.find("tabIcon", test.find("tab_1"));
    QVERIFY(shown && none);
    const int loading = 2; // Image.Loading
    // Both images must have finished loading, whether with success or not. Checking earlier could
    // miss a size that is still to come or a warning about the missing icon.
    QTRY_VERIFY(shown->property("status").toInt() != loading && none->property("status").toInt() != loading);
    QCOMPARE(withIcon.paths(), QStringList{"/favicon.ico"});
    // One request is expected here too: the site is asked once and the failure leads to no second
    // try.
    QCOMPARE(withoutIcon.paths(), QStringList{"/favicon.ico"});
    QCOMPARE(shown->property("sourceSize").toSize(), QSize(16, 16));
    QVERIFY(none->property("sourceSize").toSize().isEmpty());
    QCOMPARE(test.warnings(), QStringList());
}

// Provides the entry point; the moc include must stay below the class it describes.
ZU_QUICK_TEST_MAIN(TestZuSCTabBar)
#include "tst_zusc_tabbar.moc"
