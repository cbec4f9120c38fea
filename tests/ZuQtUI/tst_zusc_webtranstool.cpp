/*
 * Tests a tool that sends out translation and currency requests and passes the answers on, first
 * alone and then with its two QML panels. A request leaves as a signal with the typed text and the
 * two chosen indexes; separate lookups turn those indexes into language or currency codes. The
 * answer comes back through a setter, whose signal lets the panel show it.
 */
#include "ZuQmlTestHost.h"
#include "ZuQuickTestMain.h"
#include "ZuSC_WebTransTool.h"

using zutest::ZuQmlTestHost;

class TestZuSCWebTransTool : public QObject
{
    Q_OBJECT

private slots:
    void codes_data();
    void codes();
    void answersAndRequests();
    void panelsInQml();
};

void TestZuSCWebTransTool::codes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("code");

    QTest::newRow("source: detect") << "oldWord" << 0 << "auto";
    QTest::newRow("source: Japanese") << "oldWord" << 1 << "jp";
    QTest::newRow("source: last") << "oldWord" << 14 << "wyw";
    // Source and target tables are ordered differently: index 0 means auto in the first and jp in
    // the second, so an index has to be looked up in the table it was chosen from.
    QTest::newRow("target: Japanese first") << "newWord" << 0 << "jp";
    QTest::newRow("target: detect second") << "newWord" << 1 << "auto";
    QTest::newRow("target: English") << "newWord" << 2 << "en";
    QTest::newRow("held: yen") << "srcMoney" << 0 << "JPY";
    // CAD stands at both 2 and 5, so a code does not lead back to a single index.
    QTest::newRow("held: first CAD") << "srcMoney" << 2 << "CAD";
    QTest::newRow("held: second CAD") << "srcMoney" << 5 << "CAD";
    QTest::newRow("held: dollar") << "srcMoney" << 6 << "USD";
    QTest::newRow("target: yuan first") << "destMoney" << 0 << "CNY";
    QTest::newRow("target: yen second") << "destMoney" << 1 << "JPY";
    QTest::newRow("target: second CAD") << "destMoney" << 5 << "CAD";
    // The source table has 15 entries, 0 to 14, which makes 15 the first index past the end.
    // Indexes outside a table give an empty string.
    QTest::newRow("outside the table") << "oldWord" << 15 << "";
    QTest::newRow("negative") << "destMoney" << -1 << "";
}

void TestZuSCWebTransTool::codes()
{
    QFETCH(QString, table);
    QFETCH(int, index);
    QFETCH(QString, code);

    const ZuSC_WebTransTool tool(11);
    // The last branch takes any other name as destMoney, so new rows must spell the table's name
    // exactly.
    const QString found = table == "oldWord" ? tool.getOldWordCode(index)
                          : table == "newWord" ? tool.getNewWordCode(index)
                          : table == "srcMoney" ? tool.getSrcMoneyKindCode(index)
                                                : tool.getDestMoneyKindCode(index);
    QCOMPARE(found, code);
}

void TestZuSCWebTransTool::answersAndRequests()
{
    ZuSC_WebTransTool tool(11);
    QCOMPARE(tool.getOldWordTitles().size(), 15);
    QCOMPARE(tool.getOldWordTitles().first(), QString("自动检测"));
    QCOMPARE(tool.getNewWordTitles().first(), QString("日语"));
    QCOMPARE(tool.getSrcMoneyKindsTitles().size(), 7);
    QCOMPARE(tool.getDestMoneyKindsTitles().first(), QString("人民币"));

    QSignalSpy word(&tool, &ZuSC_WebTransTool::newWordChange);
    QSignalSpy amount(&tool, &ZuSC_WebTransTool::destAmountChange);
    // Setting the same answer twice must give two signals: the setter does not drop a repeated
    // value.
    tool.setNewWord("你好");
    tool.setNewWord("你好");
    tool.setDestAmount("5.1");
    QCOMPARE(word.count(), 2);
    QCOMPARE(amount.count(), 1);

    QSignalSpy translete(&tool, &ZuSC_WebTransTool::translete);
    QSignalSpy currency(&tool, &ZuSC_WebTransTool::currency);
    // One index in each call lies outside its table while the other is valid, and that one is
    // enough to hold the request back. In the currency call 7 is just past the seven held
    // currencies.
    tool.transBegin("こんにちは", 1, 15);
    tool.transBegin("こんにちは", -1, 0);
    tool.currencyBegin("100", 7, 0);
    QCOMPARE(translete.count() + currency.count(), 0);

    // Built without an argument, the tool has empty tables, so even index 0 is out of range.
    const ZuSC_WebTransTool empty;
    QVERIFY(empty.getOldWordTitles().isEmpty() && empty.getDestMoneyKindsTitles().isEmpty());
    QCOMPARE(empty.getOldWordCode(0), QString());
}

void TestZuSCWebTransTool::panelsInQml()
{
    ZuQmlTestHost test(QSize(300, 400));
    QVERIFY(test.load(R"(
        import QtQuick 2.2
        Item { ZuSC_WebTool { objectName: "tool"; controlName: "webTool"; width: 290; height: 380 } }
        )"));
    auto *tool = test.control<ZuSC_WebTransTool>("webTool");
    QSignalSpy translete(tool, &ZuSC_WebTransTool::translete);
    QSignalSpy currency(tool, &ZuSC_WebTransTool::currency);

    QQuickItem *transButton = test.find("transButton");
    QCOMPARE(transButton->property("text").toString(), QString()); // captions wait for the panel
    test.click(test.find("transBarArea"));
    test.click(test.find("currencyBarArea"));
    // Both panels must reach full height, so opening the second may not close the first. The
    // height is polled because it need not be final right after the click.
    QTRY_COMPARE(test.find("transBody")->height(), 130.0);
    QTRY_COMPARE(test.find("currencyBody")->height(), 130.0);
    QCOMPARE(transButton->property("text").toString(), QString("翻译"));
    QCOMPARE(test.find("srcWordKinds")->property("count").toInt(), 15);

    // The first choices: detect to Japanese, yen to yuan.
    test.click(test.find("srcWord"));
    test.keyClicks("hello");
    test.click(test.find("toolButtonArea", transButton));
    QCOMPARE(translete.count(), 1);
    QCOMPARE(translete.at(0), (QVariantList{"hello", 0, 0}));
    QCOMPARE(tool->getOldWordCode(0) + ">" + tool->getNewWordCode(0), QString("auto>jp"));

    // Setting currentIndex stands in for picking from the drop-down. The target index 2 is en, and
    // the source index must stay 0 in the next request.
    test.find("destWordKinds")->setProperty("currentIndex", 2);
    test.click(test.find("toolButtonArea", transButton));
    QCOMPARE(translete.at(1), (QVariantList{"hello", 0, 2}));
    tool->setNewWord("你好");
    QCOMPARE(test.find("newWord")->property("text").toString(), QString("你好"));

    test.click(test.find("srcAmount"));
    test.keyClicks("100");
    // Index 5 is the second CAD. The request has to carry 5 itself, not 2, the first index with
    // the same code.
    test.find("srcMoneyKinds")->setProperty("currentIndex", 5);
    test.click(test.find("toolButtonArea", test.find("currencyButton")));
    QCOMPARE(currency.count(), 1);
    QCOMPARE(currency.at(0), (QVariantList{"100", 5, 0}));
    QCOMPARE(tool->getSrcMoneyKindCode(5) + ">" + tool->getDestMoneyKindCode(0), QString("CAD>CNY"));
    tool->setDestAmount("73.5");
    QCOMPARE(test.find("destAmount")->property("text").toString(), QString("73.5"));
    // Binding errors in QML show up as warnings without failing a check above, so an empty list is
    // part of the test.
    QCOMPARE(test.warnings(), QStringList());
}

ZU_QUICK_TEST_MAIN(TestZuSCWebTransTool)
#include "tst_zusc_webtranstool.moc"
