// The shared components of the older pages: the scroll bars, the switch, the command button list
// and the button.
#include "ZuQmlTestHost.h"
#include "ZuQuickCmd.h"
#include "ZuQuickTestMain.h"

#include <QQmlContext>

using zutest::ZuQmlTestHost;
using zufile_browser::ZuQuickCmd;

namespace {

// A 100 px high list of `rows` rows of 10 px beside a 15 x 200 vertical bar, and a 100 px wide
// flickable of `wide` px under a 200 x 15 horizontal bar. The bars' arrows are 15 px.
QByteArray scrollPage(int rows, int wide)
{
    // The first arg() fills %1 with the row count and the second fills %2 with the content width,
    // so each test chooses how far the two bars can scroll. The moves property counts the changes
    // of the vertical bar's contentY, which lets a test tell one step from several small ones.
    return QString(R"(
        import QtQuick 2.2
        import "../../QML"
        Item {
            width: 300; height: 300
            property int moves: 0
            ListView {
                id: list
                objectName: "list"
                width: 100; height: 100
                model: %1
                delegate: Rectangle { width: 100; height: 10 }
            }
            ZuVScrollBar {
                objectName: "vbar"
                x: 120; width: 15; height: 200
                flickableItem: list
                flickableItem_ItemHeight: 10
                onContentYChanged: moves = moves + 1
            }
            Flickable {
                id: flick
                objectName: "flick"
                y: 210; width: 100; height: 20
                contentWidth: %2; contentHeight: 20
            }
            ZuHScrollBar {
                objectName: "hbar"
                y: 240; width: 200; height: 15
                flickableItem: flick
                flickableItem_ItemWidth: 25
            }
        })").arg(rows).arg(wide).toUtf8();
}

} // namespace

// Each test loads its own small page from a QML string into a fresh ZuQmlTestHost, finds the parts
// by objectName and drives them with mouse events. Each ends by requiring an empty warning list,
// so a QML warning captured by the host fails a test whose values are all right.
class TestZuQmlComponents : public QObject
{
    Q_OBJECT

private slots:
    void arrowsStepByOneRow();
    void shortContentDoesNotMove();
    void holdingTheTrackPagesToThePressedPoint();
    void draggingTheThumb();
    void horizontalBar();
    void choseBoxTurnsOver();
    void commandButtons();
    void buttonShakesAndClicks();
};

void TestZuQmlComponents::arrowsStepByOneRow()
{
    ZuQmlTestHost test;
    QVERIFY(test.load(scrollPage(50, 100)));
    QQuickItem *list = test.find("list");
    QQuickItem *bar = test.find("vbar");
    QVERIFY(bar->isVisible());
    test.click(test.find("forwardArea", bar));
    QCOMPARE(list->property("contentY").toDouble(), 10.0);
    test.click(test.find("forwardArea", bar));
    test.click(test.find("backArea", bar));
    // Forward to 20 and back to 10. The three clicks so far must give exactly three changes, 0 to
    // 10, 10 to 20 and 20 to 10, so a step is one jump without values in between.
    QCOMPARE(list->property("contentY").toDouble(), 10.0);
    QCOMPARE(test.root()->property("moves").toInt(), 3);
    test.click(test.find("backArea", bar));
    // The click before this one went from 10 to 0; this one must not take contentY below 0.
    test.click(test.find("backArea", bar)); // at the top already
    QCOMPARE(list->property("contentY").toDouble(), 0.0);
    QCOMPARE(test.warnings(), QStringList());
}

void TestZuQmlComponents::shortContentDoesNotMove()
{
    ZuQmlTestHost test;
    QVERIFY(test.load(scrollPage(10, 100))); // 100 px of content in a 100 px view
    QQuickItem *bar = test.find("vbar");
    test.click(test.find("forwardArea", bar));
    // Pressing the track must have no effect either, as there is nothing to page through; moves
    // staying 0 also rules out a move that was undone again.
    test.click(test.find("trackArea", bar), Qt::LeftButton, QPointF(5, 160));
    QCOMPARE(test.find("list")->property("contentY").toDouble(), 0.0);
    QCOMPARE(test.root()->property("moves").toInt(), 0);
    QCOMPARE(test.warnings(), QStringList());
}

// 1000 px of content in a 100 px view: the thumb is 17 px high, at 15 + 0.17 * contentY. Held
// at 60 px, the track pages down (at once, then every 250 ms) until the thumb covers 60 px, at
// contentY 200, and then stays.
void TestZuQmlComponents::holdingTheTrackPagesToThePressedPoint()
{
    ZuQmlTestHost test;
    QVERIFY(test.load(scrollPage(100, 100)));
    QQuickItem *list = test.find("list");
    QQuickItem *bar = test.find("vbar");
    QQuickItem *thumb = test.find("thumb", bar);
    QCOMPARE(thumb->height(), 17.0);

    // The track area starts below the 15 px arrow, so 60 px on the bar is 45 in the area's own
    // coordinates.
    test.press(test.find("trackArea", bar), QPointF(5, 60 - 15));
    // Compared without waiting, as the first page of 100 px comes with the press itself. The thumb
    // is then at 15 + 17 = 32 and reaches to 49, short of 60, so the paging has to go on.
    QCOMPARE(list->property("contentY").toDouble(), 100.0);
    // The second page comes from the repeat, hence the wait. The thumb now spans 49 to 66 and
    // covers 60.
    QTRY_COMPARE(list->property("contentY").toDouble(), 200.0);
    // Longer than two repeats of 250 ms, so paging that failed to stop would show as 300 or more.
    QTest::qWait(600);
    QCOMPARE(list->property("contentY").toDouble(), 200.0);
    QVERIFY(thumb->y() <= 60 && thumb->y() + thumb->height() >= 60);
    QTest::mouseRelease(&test.host(), Qt::LeftButton);

    // Held near the end, it stops at the end.
    test.press(test.find("trackArea", bar), QPointF(5, 184 - 15));
    // The end is 1000 - 100 = 900, where the thumb spans 168 to 185 and covers 184; at 800 it
    // spans only 151 to 168. From 200 that takes seven pages, one at once and six repeats, about
    // 1.5 s.
    QTRY_COMPARE(list->property("contentY").toDouble(), 900.0);
    QTest::qWait(300);
    QCOMPARE(list->property("contentY").toDouble(), 900.0);
    QTest::mouseRelease(&test.host(), Qt::LeftButton);
    QCOMPARE(test.warnings(), QStringList());
}

void TestZuQmlComponents::draggingTheThumb()
{
    ZuQmlTestHost test;
    QVERIFY(test.load(scrollPage(100, 100)));
    QQuickItem *list = test.find("list");
    QQuickItem *thumb = test.find("thumb", test.find("vbar"));
    const QPoint start = thumb->mapToScene(QPointF(5, 5)).toPoint();
    test.frame();
    QTest::mousePress(&test.host(), Qt::LeftButton, Qt::NoModifier, start);
    // Built by hand so that the move carries the left button as still held. Sent directly, it is
    // handled before the next line, and no wait is needed.
    QMouseEvent move(QEvent::MouseMove, start + QPoint(0, 30), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&test.host(), &move);
    // The drag is not scaled by the ratio of track to content: at 0.17 px of thumb travel per px
    // of content, 30 px would otherwise mean about 176.
    QCOMPARE(list->property("contentY").toDouble(), 30.0); // the content moves by the drag
    QTest::mouseRelease(&test.host(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, 30));
    QCOMPARE(test.warnings(), QStringList());
}

void TestZuQmlComponents::horizontalBar()
{
    ZuQmlTestHost test;
    QVERIFY(test.load(scrollPage(10, 400)));
    QQuickItem *flick = test.find("flick");
    QQuickItem *bar = test.find("hbar");
    QQuickItem *thumb = test.find("thumb", bar);
    // The two 15 px arrows leave 170 px of track. A quarter of the content is in view, so the
    // thumb is 170 / 4 - 1 = 41.5 px wide.
    QCOMPARE(thumb->width(), (200 - 30) * 100 / 400.0 - 1);
    QCOMPARE(thumb->height(), 14.0);
    test.click(test.find("forwardArea", bar));
    QCOMPARE(flick->property("contentX").toDouble(), 25.0);
    // One step is the 25 px of flickableItem_ItemWidth. The thumb starts after the left arrow and
    // moves in proportion: 15 + 10.625 = 25.625.
    QCOMPARE(thumb->x(), 15 + 170 * 25 / 400.0);
    QCOMPARE(test.warnings(), QStringList());
}

void TestZuQmlComponents::choseBoxTurnsOver()
{
    ZuQmlTestHost test;
    QVERIFY(test.load(R"(
        import QtQuick 2.2
        import "../../QML"
        ZuChoseBox {
            width: 200; height: 30
            choseText: "显示"; unChoseText: "隐藏"
            property int changes: 0
            onChoseChanged: changes = changes + 1
        })"));
    QQuickItem *box = test.root();
    QQuickItem *caption = test.find("choseCaption");
    QQuickItem *knob = test.find("choseKnob");
    QCOMPARE(caption->property("text").toString(), QString("隐藏"));
    QCOMPARE(knob->x(), 1.0);
    test.click(test.find("choseMouseArea"));
    QVERIFY(box->property("isChoosed").toBool());
    QCOMPARE(box->property("changes").toInt(), 1);
    QCOMPARE(caption->property("text").toString(), QString("显示"));
    // With a width of 200 the knob goes from 1 to 100 * 0.4 + 2 = 42.
    QCOMPARE(knob->x(), box->width() / 2 * 0.4 + 2);
    QCOMPARE(test.find("chosePill")->property("color").value<QColor>(), QColor("#4BD763"));
    QCOMPARE(test.warnings(), QStringList());
}

// The page reads the clicked command as the element of the model at obj_Index.
void TestZuQmlComponents::commandButtons()
{
    // The commands are declared before the host, so they are destroyed after it and outlive the
    // page that uses them as its model.
    ZuQuickCmd open(1, "打开");
    ZuQuickCmd upload(2, "上传");
    const QList<QObject *> commands{&open, &upload};
    ZuQmlTestHost test;
    // Set before the page loads, because its model binding looks up commands while the page is
    // being created.
    test.host().rootContext()->setContextProperty("commands", QVariant::fromValue(commands));
    QVERIFY(test.load(R"(
        import QtQuick 2.2
        import "../../QML"
        ZuCmdButtonList {
            width: 200; height: 20
            model: commands
            property string chosen: ""
            onBtnClicked: chosen = commands[obj_Index].name
        })"));
    QQuickItem *second = test.find("cmdButton1");
    QCOMPARE(test.find("buttonText", second)->property("text").toString(), QString("上传"));
    test.click(second);
    // The handler reads obj_Index while the signal is delivered, so the list must set it before it
    // emits btnClicked; otherwise chosen would hold another command's name or none.
    QCOMPARE(test.root()->property("obj_Index").toInt(), 1);
    QCOMPARE(test.root()->property("chosen").toString(), QString("上传"));
    QCOMPARE(test.warnings(), QStringList());
}

void TestZuQmlComponents::buttonShakesAndClicks()
{
    ZuQmlTestHost test;
    QVERIFY(test.load(R"(
        import QtQuick 2.2
        import "../../QML"
        ZuButton {
            width: 50; height: 50
            button_Text: "右"; button_bShake: true
            button_Souce: "../../QML/zuimages/rightImage.png"
            property int clicks: 0
            onClicked: clicks = clicks + 1
        })"));
    // With button_bShake on, one press and release must still count as exactly one click.
    test.click(test.find("buttonMouseArea"));
    QCOMPARE(test.root()->property("clicks").toInt(), 1);
    QCOMPARE(test.find("buttonText")->property("text").toString(), QString("右"));
    QCOMPARE(test.warnings(), QStringList());
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included below
// for its slots to be found and run.
ZU_QUICK_TEST_MAIN(TestZuQmlComponents)
#include "tst_zuqmlcomponents.moc"
