/*
 * Tests a guide made of sections, steps and images, first as plain objects and then as shown by
 * QML. The plain tests check how a step's detail is turned into rich text, which parts of a step
 * count as present, and when the lists announce a change. The QML test fills a guide inside a
 * loaded scene, notifies it, opens a section with a click and then expects clicks on the items to
 * come back as signals of the C++ objects.
 */
#include "ZuQmlTestHost.h"
#include "ZuQuickTestMain.h"
#include "ZuSC_WebBigStepList.h"
#include "ZuSC_WebStepImage.h"
#include "ZuSC_WebStepItem.h"
#include "ZuSC_WebStepList.h"

using zutest::ZuQmlTestHost;

class TestZuSCWebStepList : public QObject
{
    Q_OBJECT

private slots:
    void formatDetail_data();
    void formatDetail();
    void addStepFlags_data();
    void addStepFlags();
    void listSignalsAndHeight();
    void guideInQml();
};

void TestZuSCWebStepList::formatDetail_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("shown");

    const QString fourteen = QStringLiteral("一二三四五六七八九十一二三四");
    // A mark in half-width or full-width brackets opens a new line, and the marks come out
    // full-width and counted afresh from 1, so a (3) after an introduction is shown as 1.
    QTest::newRow("numbered points") << "(1)abc(2)def" << "（1）abc<br>（2）def";
    QTest::newRow("introduction, renumbered") << "intro(3)x" << "intro<br>（1）x";
    QTest::newRow("full-width marks") << "（1）abc（2）def" << "（1）abc<br>（2）def";
    QTest::newRow("trimmed") << "  (1)a(2)b \n" << "（1）a<br>（2）b";
    // A mark with no text after it is not treated as a point: it comes back as typed, still in
    // half-width brackets.
    QTest::newRow("only a mark") << "(1)" << "(1)";
    QTest::newRow("14 characters: one line") << fourteen << fourteen;
    // Lines break after 14 characters. 28 fill two lines exactly and must not leave an empty third
    // one; the 29th starts a new line.
    QTest::newRow("28 characters: two lines") << fourteen + fourteen << fourteen + "<br>" + fourteen;
    QTest::newRow("29 characters: three lines") << fourteen + fourteen + "x" << fourteen + "<br>" + fourteen + "<br>x";
    // The mark takes part in the line length: its 3 characters leave room for 11 of the text, and
    // the remaining 3 go to a line of their own before point 2 starts.
    QTest::newRow("long numbered point")
        << "(1)" + fourteen + "(2)b" << "（1）" + fourteen.left(11) + "<br>" + fourteen.mid(11) + "<br>（2）b";
    QTest::newRow("first number other than 1 is dropped") << "(2)a(3)b" << "a<br>（1）b";
}

void TestZuSCWebStepList::formatDetail()
{
    QFETCH(QString, detail);
    QFETCH(QString, shown);
    QCOMPARE(ZuSC_WebStepItem::formatDetail(detail), shown);
}

void TestZuSCWebStepList::addStepFlags_data()
{
    QTest::addColumn<QString>("textBeforeUrls");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("urlTitle");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("linkLine");
    QTest::addColumn<bool>("detailShown");

    QTest::newRow("everything") << "请点击" << "http://a.example/" << "这里" << "(1)x" << true << true;
    QTest::newRow("no link line") << "" << "" << "" << "(1)x" << false << true;
    // Blanks count as empty here, so spaces before the address and in the title give no link line.
    // The next row shows that an address alone is enough for one.
    QTest::newRow("blank link line") << " " << "" << "  " << "x" << false << true;
    QTest::newRow("only an address") << "" << "http://a.example/" << "" << "x" << true << true;
    QTest::newRow("blank detail") << "a" << "" << "" << "   " << true << false;
}

void TestZuSCWebStepList::addStepFlags()
{
    QFETCH(QString, textBeforeUrls);
    QFETCH(QString, url);
    QFETCH(QString, urlTitle);
    QFETCH(QString, detail);
    QFETCH(bool, linkLine);
    QFETCH(bool, detailShown);

    ZuSC_WebStepList list;
    // The call takes detail before url and urlTitle, unlike the columns. All are strings, so a
    // wrong order would still compile.
    ZuSC_WebStepItem *step = list.addStep("1", "title", textBeforeUrls, detail, url, urlTitle, 200, false);
    QCOMPARE(step->isUrlTitleTextExit(), linkLine);
    QCOMPARE(step->isDetailTextExit(), detailShown);
    QCOMPARE(step->getDetail(), ZuSC_WebStepItem::formatDetail(detail));
    QCOMPARE(step->getUrl(), url);
    QCOMPARE(step->qml_getWidth(), 200);

    QSignalSpy urlClicked(step, &ZuSC_WebStepItem::urlClicked);
    // Of these two calls one may emit, and the signal has to carry the step's url rather than the
    // text handed in.
    step->qml_clickUrlTitleText("  ");
    step->qml_clickUrlTitleText("some other text");
    QCOMPARE(urlClicked.count(), 1);
    QCOMPARE(urlClicked.at(0).at(0).toString(), url);
}

void TestZuSCWebStepList::listSignalsAndHeight()
{
    ZuSC_WebBigStepList guide(11);
    QSignalSpy guideChanged(&guide, &ZuSC_WebBigStepList::bigStepListChanged);
    // The last argument decides whether adding announces the change at once, so several additions
    // can share one notification.
    ZuSC_WebStepList *list = guide.addStepList("注册", 200, false);
    QCOMPARE(guideChanged.count(), 0);
    guide.addStepList("付款", 200, true);
    QCOMPARE(guideChanged.count(), 1);

    QSignalSpy stepsChanged(list, &ZuSC_WebStepList::stepListChanged);
    for (int i = 0; i < 3; ++i)
        list->addStep(QString::number(i + 1), "t", "", "", "", "", 200, false);
    QCOMPARE(stepsChanged.count(), 0);
    list->getStep(0)->addImage("a.png");
    ZuSC_WebStepImage *image = list->getStep(2)->addImage("b.png");
    list->notify_stepChanged();
    QCOMPARE(stepsChanged.count(), 1);
    // Three steps at 163 and two images at 200 give 489 + 400 = 889.
    QCOMPARE(list->qml_getListHeigth(), 163 * 3 + 200 * 2);

    QSignalSpy imageClicked(image, &ZuSC_WebStepImage::imageClicked);
    image->qml_clickImage();
    QCOMPARE(imageClicked.at(0).at(0).toString(), QString("b.png"));

    guide.clear();
    QCOMPARE(guide.getStepListCount(), 0);
    QCOMPARE(guideChanged.count(), 1); // clear tells nothing; the program notifies
}

void TestZuSCWebStepList::guideInQml()
{
    ZuQmlTestHost test(QSize(300, 600));
    QVERIFY(test.load(R"(
        import QtQuick 2.2
        Item { ZuSC_WebBigStepList { controlName: "bigStepList"; width: 280; height: 600 } }
        )"));
    auto *guide = test.control<ZuSC_WebBigStepList>("bigStepList");
    ZuSC_WebStepList *section = guide->addStepList("注册", 240, false);
    // The ampersand and the quotes would end or garble the href attribute if they were put into
    // the link text unescaped.
    const QString url = QStringLiteral("http://shop.example/?a=1&b=\"2\"");
    ZuSC_WebStepItem *step = section->addStep("1", "打开网站", "请点击", "(1)输入(2)确认", url, "这里", 240, false);
    ZuSC_WebStepImage *image = step->addImage("qrc:/ZuQtUI/QML/zuimages/logo.png");
    section->addStep("2", "付款", "", "", "", "", 240, false);
    guide->notify_bigStepChanged();
    test.frame();

    QQuickItem *steps = test.find("sectionSteps", test.find("section_0"));
    QCOMPARE(steps->height(), 0.0);
    test.click(test.find("sectionBarArea"));
    // The height may take a while to settle, so the check is retried. Asking for more than 0 keeps
    // an empty content_height from passing as an opened section.
    QTRY_VERIFY(steps->height() > 0 && steps->height() == steps->property("content_height").toReal());

    // The link's address stays inside its attribute; a click reports the step's own address.
    QQuickItem *link = test.find("stepLink", test.find("step_0"));
    QVERIFY(link->property("text").toString().contains("href=\"http://shop.example/?a=1&amp;b=&quot;2&quot;\""));
    QSignalSpy urlClicked(step, &ZuSC_WebStepItem::urlClicked);
    // Emitting the link's signal by name runs its handler without having to hit the link text with
    // the mouse.
    QMetaObject::invokeMethod(link, "linkActivated", Q_ARG(QString, url));
    QCOMPARE(urlClicked.count(), 1);
    QCOMPARE(urlClicked.at(0).at(0).toString(), url);

    QVERIFY(!test.find("stepDetail", test.find("step_1"))->isVisible());
    QCOMPARE(test.find("stepImage_0", test.find("step_0"))->width(), 240.0);
    QSignalSpy imageClicked(image, &ZuSC_WebStepImage::imageClicked);
    test.click(test.find("stepImageArea", test.find("stepImage_0", test.find("step_0"))));
    QCOMPARE(imageClicked.count(), 1);
    QCOMPARE(test.warnings(), QStringList());
}

ZU_QUICK_TEST_MAIN(TestZuSCWebStepList)
#include "tst_zusc_websteplist.moc"
