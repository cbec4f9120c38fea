/*
 * Reads small XML files into three record types, the guides, the configuration index and the
 * configuration list, and checks what each holds afterwards. Every test makes its own
 * ZuBTestFolder first and puts the file there before loading it. The loaders share two rules that
 * the tests pin down: the result of loadFromFile tells whether the XML could be read, not whether
 * it held anything, and a load adds to what a guide or configuration list already has. Callers
 * therefore clear or renew the record before reading again.
 */
#include "ZuBBigStepList.h"
#include "ZuBConfigAdmini.h"
#include "ZuBTestFolder.h"
#include "ZuBWebConfigList.h"
#include "ZuFieldObjXml.h"

#include <QtTest>

// Guide files, the configuration index and the configuration list as the browser reads them.
class TestZuBGuides : public QObject
{
    Q_OBJECT

private slots:
    void guideFile();
    void guideFileClearedBeforeEachLoad();
    void guideFileWithOtherRoot();
    void configurationIndex_data();
    void configurationIndex();
    void configurationList();
};

// Follows one fixture down through guides, steps and pictures, then saves the result and loads it
// into a second record to show that nothing checked is lost on the way.
void TestZuBGuides::guideFile()
{
    ZuBTestFolder folder;
    QVERIFY(folder.copyFixture(QStringLiteral("guide.xml")));
    ZuBBigStepList guides;
    // The bare file name has to lead to the copy in the test folder, while other tests here pass
    // the full path. Both forms must work.
    QVERIFY(guides.loadFromFile(QStringLiteral("guide.xml")));
    QCOMPARE(guides.guideCount(), 2);
    const ZuBStepList *order = guides.guideAt(0);
    QCOMPARE(order->title(), QStringLiteral("如何下单"));
    QCOMPARE(order->stepCount(), 3);
    const ZuBStepItem *first = order->stepAt(0);
    QCOMPARE(first->step(), QStringLiteral("1"));
    QCOMPARE(first->title(), QStringLiteral("注册"));
    QCOMPARE(first->textBeforeUrls(), QStringLiteral("打开"));
    QCOMPARE(first->detail(), QStringLiteral("填写表格"));
    QCOMPARE(first->url(), QStringLiteral("http://shop.example/register"));
    QCOMPARE(first->urlTitle(), QStringLiteral("注册页"));
    QCOMPARE(first->imageCount(), 2);
    // Positions count from 0, so this is the second of the two pictures; their order in the file
    // is kept.
    QCOMPARE(first->imageAt(1)->imagePath(), QStringLiteral("images/2.png"));
    // An empty or missing picture list gives a step without pictures; missing fields are empty.
    QCOMPARE(order->stepAt(1)->imageCount(), 0);
    QCOMPARE(order->stepAt(2)->imageCount(), 0);
    QCOMPARE(order->stepAt(2)->url(), QString());
    // A guide without steps is still counted as a guide.
    QCOMPARE(guides.guideAt(1)->stepCount(), 0);

    // The guides written back read the same.
    const QString copy = folder.workFile(QStringLiteral("copy.xml"));
    // The root name has to be "BigSteps": guideFileWithOtherRoot shows that a file with another
    // root loads without giving any guide.
    QVERIFY(ZuFieldObjXml::saveToXml(copy, guides, QStringLiteral("BigSteps")));
    ZuBBigStepList again;
    QVERIFY(again.loadFromFile(copy));
    QCOMPARE(again.guideAt(0)->stepAt(0)->imageAt(0)->imagePath(), QStringLiteral("images/1.png"));
    QCOMPARE(again.guideAt(0)->stepAt(1)->title(), QStringLiteral("付款"));
}

// Two rounds of clear and load give 2 guides and not 4, so clear really empties the record. It is
// the caller's part to call it before each load.
void TestZuBGuides::guideFileClearedBeforeEachLoad()
{
    ZuBTestFolder folder;
    QVERIFY(folder.copyFixture(QStringLiteral("guide.xml")));
    ZuBBigStepList guides;
    for (int i = 0; i < 2; ++i) {
        guides.clear();
        QVERIFY(guides.loadFromFile(QStringLiteral("guide.xml")));
    }
    QCOMPARE(guides.guideCount(), 2);
    // Without clearing, a load appends.
    QVERIFY(guides.loadFromFile(QStringLiteral("guide.xml")));
    // The 2 guides from the loop stay and the same 2 are added, which makes 4. Equal guides are
    // not merged.
    QCOMPARE(guides.guideCount(), 4);
    // A missing file leaves the cleared record empty.
    guides.clear();
    QVERIFY(!guides.loadFromFile(QStringLiteral("none.xml")));
    QCOMPARE(guides.guideCount(), 0);
}

// Separates two outcomes that both leave no guides: well-formed XML under a foreign root loads
// with true, broken XML gives false. A caller that needs guides has to look at guideCount as well.
void TestZuBGuides::guideFileWithOtherRoot()
{
    ZuBTestFolder folder;
    // Below the root the structure is the expected one, so the root's name alone decides that
    // nothing is read.
    QVERIFY(ZuBTestFolder::write(folder.workFile(QStringLiteral("g.xml")),
                                 "<Steps><BigStepList><BigStepListChild Title='x'/></BigStepList></Steps>"));
    ZuBBigStepList guides;
    QVERIFY(guides.loadFromFile(QStringLiteral("g.xml")));
    QCOMPARE(guides.guideCount(), 0);
    QVERIFY(ZuBTestFolder::write(folder.workFile(QStringLiteral("bad.xml")), "<BigSteps><BigStepList>"));
    QVERIFY(!guides.loadFromFile(QStringLiteral("bad.xml")));
}

// Each row gives the file's content, the expected result of the load, and the time and names that
// must be read from it.
void TestZuBGuides::configurationIndex_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("outTime");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("two files") << QByteArray("<Configs OutTime='3000'><ConfigList>"
                                             "<ConfigListChild ConfigName='browser.xml' ConfigUrl='http://h:8123/c'/>"
                                             "<ConfigListChild ConfigName='configList.xml' ConfigUrl='http://h/d'/>"
                                             "</ConfigList></Configs>")
                               << true << 3000 << QStringList({"browser.xml", "configList.xml"});
    // The attributes are optional: without OutTime the number is 0, and an entry may lack its
    // ConfigUrl.
    QTest::newRow("no OutTime reads 0") << QByteArray("<Configs><ConfigList><ConfigListChild ConfigName='a.xml'/>"
                                                      "</ConfigList></Configs>")
                                        << true << 0 << QStringList({"a.xml"});
    // Neither value is altered on reading: the negative time stays -5 and the name keeps its
    // "../". Code that uses them has to deal with such values itself.
    QTest::newRow("names read as written") << QByteArray("<Configs OutTime='-5'><ConfigList>"
                                                         "<ConfigListChild ConfigName='../x.xml'/></ConfigList></Configs>")
                                           << true << -5 << QStringList({"../x.xml"});
    QTest::newRow("empty list") << QByteArray("<Configs OutTime='10'><ConfigList/></Configs>") << true << 10
                                << QStringList();
    // The root here is "Config" without the "s". Its OutTime of 10 must not be taken over, so the
    // expected time is 0 although the load succeeds.
    QTest::newRow("other root") << QByteArray("<Config OutTime='10'/>") << true << 0 << QStringList();
    // When the load fails, the index still holds its starting values: time 0 and no entries.
    QTest::newRow("malformed") << QByteArray("<Configs") << false << 0 << QStringList();
}

void TestZuBGuides::configurationIndex()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, result);
    QFETCH(int, outTime);
    QFETCH(QStringList, names);
    ZuBTestFolder folder;
    QVERIFY(ZuBTestFolder::write(folder.workFile(QStringLiteral("configAdmini.xml")), content));
    ZuBConfigAdmini index;
    QCOMPARE(index.loadFromFile(folder.workFile(QStringLiteral("configAdmini.xml"))), result);
    QCOMPARE(index.outTime(), outTime);
    QStringList read;
    for (const ZuBConfigItem *item : index.configs())
        read.append(item->configName());
    // Compares the lists as a whole, so a missing entry, an extra one or a changed order fails.
    QCOMPARE(read, names);
    // The address is checked for the row "two files", the one with OutTime 3000. Its port and path
    // must come through unchanged.
    if (!names.isEmpty() && outTime == 3000)
        QCOMPARE(index.configAt(0)->configUrl(), QStringLiteral("http://h:8123/c"));
}

// The same rules for the configuration list: entries in file order, a second load that appends,
// and a foreign root that gives nothing.
void TestZuBGuides::configurationList()
{
    ZuBTestFolder folder;
    const QString path = folder.workFile(QStringLiteral("configList.xml"));
    QVERIFY(ZuBTestFolder::write(path, "<Configs><ConfigList>"
                                       "<ConfigListChild TitleName='日本' ConfigName='guide.xml'/>"
                                       "<ConfigListChild TitleName='美国' ConfigName='us.xml'/>"
                                       "</ConfigList></Configs>"));
    ZuBWebConfigList list;
    QVERIFY(list.loadFromFile(path));
    QCOMPARE(list.configCount(), 2);
    QCOMPARE(list.configAt(0)->titleName(), QStringLiteral("日本"));
    QCOMPARE(list.configAt(1)->configName(), QStringLiteral("us.xml"));
    QVERIFY(list.loadFromFile(path));
    // The second load adds the same two entries again, 2 + 2 = 4.
    QCOMPARE(list.configCount(), 4);

    // A fresh list is needed, because the first already holds 4 entries and could not show that
    // this file adds none.
    ZuBWebConfigList other;
    QVERIFY(ZuBTestFolder::write(path, "<options><ConfigList><ConfigListChild TitleName='x'/></ConfigList></options>"));
    QVERIFY(other.loadFromFile(path));
    QCOMPARE(other.configCount(), 0);
}

// These tests show no window, so the application runs without a GUI.
QTEST_GUILESS_MAIN(TestZuBGuides)
#include "tst_zub_guides.moc"
