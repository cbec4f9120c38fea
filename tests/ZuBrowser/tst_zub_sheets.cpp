/*
 * Checks sheets, which pair a pattern for addresses with a list of items, and the items
 * themselves, without opening a window. Where a slot has a partner ending in _data, the partner
 * fills a table and the slot runs once for each row of it. The objects are built in memory, except
 * in the last test, which writes an XML file and loads it. Only the log capture is shared between
 * the slots.
 */
#include "ZuBOOption.h"
#include "ZuTestLogCapture.h"

#include <QtTest>

// Sheets and their items: the sheet chosen for an address, what a row shows and stores for each
// kind, the combo items as text, and the value a row puts into the page.
class TestZuBSheets : public QObject
{
    Q_OBJECT

private slots:
    void findRegexSheet_data();
    void findRegexSheet();
    void findRegexSheetLogsItsTags();
    void displayAndStoredValues_data();
    void displayAndStoredValues();
    void setComboText_data();
    void setComboText();
    void comboTextOnlyForChoiceKinds();
    void kinds_data();
    void kinds();
    void composeValue();
    void itemLookups();
    void sheetFieldsInFiles();

private:
    // QTest runs the slots on one object, so entries of earlier slots can still be in here; a test
    // that compares messages clears it first.
    zutest::ZuTestLogCapture m_log;
};

// The expected number is a position in the list of patterns, or -1 for no sheet. The rows fix two
// rules: a pattern has to cover the whole address, and the first sheet that fits wins.
void TestZuBSheets::findRegexSheet_data()
{
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("expected");

    const QStringList shop = {QStringLiteral("https://shop\\.example/cart.*"),
                              QStringLiteral("https://shop\\.example/.*"), QStringLiteral(".*")};
    // All three patterns fit cart/1, so the answer 0 comes from the order alone.
    QTest::newRow("first of several matching") << shop << "https://shop.example/cart/1" << 0;
    QTest::newRow("later one matching") << shop << "https://shop.example/item" << 1;
    QTest::newRow("catch-all last") << shop << "http://other.example/" << 2;
    QTest::newRow("beginning only does not match") << QStringList({"https://shop\\.example"})
                                                   << "https://shop.example/item" << -1;
    QTest::newRow("middle part does not match") << QStringList({"shop"}) << "https://shop.example/" << -1;
    QTest::newRow("any remaining characters") << QStringList({"https://shop.*"}) << "https://shop.example/" << 0;
    QTest::newRow("case must match") << QStringList({"https://SHOP\\.example/.*"}) << "https://shop.example/x" << -1;
    QTest::newRow("empty pattern, empty address") << QStringList({""}) << "" << 0;
    QTest::newRow("empty pattern, some address") << QStringList({""}) << "http://a/" << -1;
    // The unclosed parenthesis is no valid pattern and is not compared as plain text either,
    // though the address is the same character. The search goes on to index 1.
    QTest::newRow("invalid pattern never matches") << QStringList({"(", ".*"}) << "(" << 1;
    QTest::newRow("no sheets") << QStringList() << "http://a/" << -1;
}

void TestZuBSheets::findRegexSheet()
{
    QFETCH(QStringList, patterns);
    QFETCH(QString, url);
    QFETCH(int, expected);
    ZuBOOption options;
    for (const QString &pattern : patterns)
        options.appendSheet(new ZuBORegexSheet(QString(), pattern, pattern));
    ZuBORegexSheet *found = options._findRegexSheet(url);
    QCOMPARE(found ? options.sheets().indexOf(found) : -1, expected);
}

// The first two tags are logged even when nothing fits, the third only when a sheet is found:
// address b against pattern a gives two, a against a gives three.
void TestZuBSheets::findRegexSheetLogsItsTags()
{
    m_log.clear();
    ZuBOOption options;
    options.appendSheet(new ZuBORegexSheet(QString(), QStringLiteral("a"), QStringLiteral("a")));
    options._findRegexSheet(QStringLiteral("b"));
    QCOMPARE(m_log.messages(zulog::KindInfo), QList<QString>({"1_findRegexSheet", "2_findRegexSheet"}));
    // Without this the tags of the failed search would lead the next list.
    m_log.clear();
    options._findRegexSheet(QStringLiteral("a"));
    QCOMPARE(m_log.messages(zulog::KindInfo),
             QList<QString>({"1_findRegexSheet", "2_findRegexSheet", "3_findRegexSheet"}));
}

// A row tests two separate conversions, value to display and text to stored, not a round trip: in
// "check 2" the value 2 shows as 是, while the unrelated text x is stored as 1.
void TestZuBSheets::displayAndStoredValues_data()
{
    // QTest compares the type of a cell with that of its column, so the rows need 1L; a plain 1
    // would be an int and be refused.
    QTest::addColumn<long>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");

    // kind, stored value -> shown text; shown text -> stored value
    QTest::newRow("check 1") << 1L << "1" << "是" << "是" << "1";
    QTest::newRow("check 2") << 1L << "2" << "是" << "x" << "1";
    QTest::newRow("check 0") << 1L << "0" << "否" << "否" << "0";
    // A check value that is no number shows as 否, like 0. The other way, only the exact text 否 is
    // stored as 0; an empty text or a trailing blank gives 1.
    QTest::newRow("check not a number") << 1L << "abc" << "否" << "" << "1";
    QTest::newRow("check empty") << 1L << "" << "否" << "否 " << "1";
    QTest::newRow("combo known") << 3L << "g" << "绿" << "红" << "r";
    // With no matching entry both directions hand back their input.
    QTest::newRow("combo unknown") << 3L << "b" << "b" << "蓝" << "蓝";
    // The value r is listed twice, as 红 and as red. It shows the first title, but either title
    // leads back to r.
    QTest::newRow("combo first of equal values") << 3L << "r" << "红" << "red" << "r";
    QTest::newRow("radio known") << 4L << "r" << "红" << "绿" << "g";
    QTest::newRow("edit unchanged") << 0L << "1" << "1" << "否" << "否";
    // The item does hold an entry g with the title 绿, yet kinds 2, 5 and the unknown 9 pass both
    // texts through untouched.
    QTest::newRow("katakana unchanged") << 2L << "g" << "g" << "红" << "红";
    QTest::newRow("joined unchanged") << 5L << "g" << "g" << "绿" << "绿";
    QTest::newRow("unknown kind as edit") << 9L << "g" << "g" << "绿" << "绿";
}

void TestZuBSheets::displayAndStoredValues()
{
    QFETCH(long, kind);
    QFETCH(QString, value);
    QFETCH(QString, display);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    ZuBOSheetItem item(QStringLiteral("t"), QString(), QString(), true, false, kind, QUuid(),
                       QStringLiteral("r\t红\ng\t绿\nr\tred\n"));
    QCOMPARE(item.displayText(value), display);
    QCOMPARE(item.storedValue(text), stored);
}

// The text is cut at line feeds, then at tabs, and empty pieces are skipped. The first piece left
// is the value, the second the title; a line with none left makes no entry.
void TestZuBSheets::setComboText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("value and title, empty line, value only")
        << "v1\tTitle 1\n\nv2\n" << QStringList({"v1", "v2"}) << QStringList({"Title 1", ""});
    QTest::newRow("pieces after the second ignored") << "a\tb\tc" << QStringList({"a"}) << QStringList({"b"});
    // Skipping empty pieces moves later ones up, so a becomes the value although two tabs precede
    // it.
    QTest::newRow("empty pieces dropped") << "\t\ta\t\tb" << QStringList({"a"}) << QStringList({"b"});
    QTest::newRow("tabs only") << "\t\t\n" << QStringList() << QStringList();
    QTest::newRow("empty") << "" << QStringList() << QStringList();
    // Only the line feed ends a line, so the carriage return stays in the title.
    QTest::newRow("carriage return kept") << "a\tb\r\n" << QStringList({"a"}) << QStringList({"b\r"});
}

void TestZuBSheets::setComboText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, values);
    QFETCH(QStringList, titles);
    ZuBOSheetItem item;
    // Filled first to show that the next call replaces the entries; if it added to them, old would
    // still lead the values.
    item.setComboText(QStringLiteral("old\tOld\n"));
    item.setComboText(text);
    QStringList readValues;
    QStringList readTitles;
    for (const ZuBOComboxItem *combo : item.comboItems()) {
        readValues.append(combo->value());
        readTitles.append(combo->title());
    }
    QCOMPARE(readValues, values);
    QCOMPARE(readTitles, titles);
}

void TestZuBSheets::comboTextOnlyForChoiceKinds()
{
    const QString text = QStringLiteral("a\tA\nb\tB\n");
    ZuBOSheetItem edit(QStringLiteral("t"), QString(), QString(), true, false, 0, QUuid(), text);
    // The entries are parsed and kept for an edit box too, but its text and titles come back
    // empty. The count alone therefore does not tell whether the kind uses them.
    QCOMPARE(edit.comboItemCount(), 2);
    QCOMPARE(edit.comboText(), QString());
    QCOMPARE(edit.choiceTitles(), QStringList());
    ZuBOSheetItem radio(QStringLiteral("t"), QString(), QString(), true, false, 4, QUuid(), text);
    QCOMPARE(radio.comboText(), text);
    QCOMPARE(radio.choiceTitles(), QStringList({"A", "B"}));
    ZuBOSheetItem check(QStringLiteral("t"), QString(), QString(), true, false, 1, QUuid(), text);
    // A check box has two fixed titles and ignores its own entries A and B.
    QCOMPARE(check.choiceTitles(), QStringList({"是", "否"}));
    QCOMPARE(check.comboText(), QString());
}

// Choice is wider than combo: kind 1 offers a choice without combo entries, kinds 3 and 4 have
// both.
void TestZuBSheets::kinds_data()
{
    QTest::addColumn<long>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("katakana");
    QTest::addColumn<bool>("choice");
    QTest::addColumn<bool>("combo");
    QTest::addColumn<QString>("button");
    QTest::newRow("0") << 0L << "编辑框" << false << false << false << "";
    QTest::newRow("1") << 1L << "勾选框" << false << true << false << "";
    QTest::newRow("2") << 2L << "片假名" << true << false << false << "生成";
    QTest::newRow("3") << 3L << "下拉框" << false << true << true << "";
    QTest::newRow("4") << 4L << "单选框" << false << true << true << "";
    QTest::newRow("5") << 5L << "联合其他框" << false << false << false << "";
}

void TestZuBSheets::kinds()
{
    QFETCH(long, kind);
    QFETCH(QString, title);
    QFETCH(bool, katakana);
    QFETCH(bool, choice);
    QFETCH(bool, combo);
    QFETCH(QString, button);
    // A title's position in the list is its kind number. Inserting one in the middle would
    // renumber the later kinds, and files hold these numbers in Kind.
    QCOMPARE(ZuBOSheetItem::kindTitles().value(int(kind)), title);
    QCOMPARE(ZuBOSheetItem::kindOfTitle(title), kind);
    ZuBOSheetItem item(QStringLiteral("t"), QString(), QString(), true, false, kind, QUuid(), QString());
    QCOMPARE(item.isKatakana(), katakana);
    QCOMPARE(item.isChoice(), choice);
    QCOMPARE(item.hasComboItems(), combo);
    QCOMPARE(item.buttonTitle(), button);
    QCOMPARE(ZuBOSheetItem::kindTitles().size(), 6);
    QCOMPARE(ZuBOSheetItem::kindOfTitle(QStringLiteral("文本")), -1L);
}

// An item of kind 5 puts the row of the item it links to before its own, with a space between; the
// edit item returns just its own row.
void TestZuBSheets::composeValue()
{
    ZuBOSheetItem family(QStringLiteral("姓"), QString(), QString(), true, false, 0, QUuid(), QString());
    // The link is the key that family got when it was built, so family has to exist first.
    ZuBOSheetItem full(QStringLiteral("全名"), QString(), QString(), true, false, 5, family.keyGuid(), QString());
    QHash<QUuid, QString> rows{{family.keyGuid(), QStringLiteral("山田")}, {full.keyGuid(), QStringLiteral("太郎")}};
    const auto lookup = [&rows](const QUuid &key) { return rows.value(key); };
    QCOMPARE(family.composeValue(lookup), QStringLiteral("山田"));
    QCOMPARE(full.composeValue(lookup), QStringLiteral("山田 太郎"));

    // A lookup that cannot answer stops the composition.
    const auto failing = [](const QUuid &key) -> QString { throw ZuException(QStringLiteral("配置有问题：") + key.toString()); };
    QVERIFY_EXCEPTION_THROWN(full.composeValue(failing), ZuException);
}

void TestZuBSheets::itemLookups()
{
    ZuBORegexSheet sheet(QStringLiteral("a.png"), QStringLiteral("s"), QStringLiteral(".*"));
    ZuBOSheetItem *a = sheet.appendItem(new ZuBOSheetItem(QStringLiteral("A"), QString(), QString(), true, false, 0,
                                                          QUuid(), QString()));
    ZuBOSheetItem *b = sheet.appendItem(new ZuBOSheetItem(QStringLiteral("B"), QString(), QString(), true, false, 0,
                                                          QUuid(), QString()));
    QVERIFY(a->keyGuid() != b->keyGuid());
    QCOMPARE(sheet.itemByKeyGuid(b->keyGuid()), b);
    QCOMPARE(sheet.itemByKeyGuid(QUuid()), nullptr);
    QCOMPARE(sheet.itemByKeyGuid(QUuid::createUuid()), nullptr);
    // The second argument is the position left out of the check, so an item may keep its own
    // title: A sits at 0 and is free only when 0 is left out. The last check leaves out nothing,
    // and a is free because case counts.
    QVERIFY(sheet.isItemTitleTaken(QStringLiteral("A"), 1));
    QVERIFY(!sheet.isItemTitleTaken(QStringLiteral("A"), 0));
    QVERIFY(!sheet.isItemTitleTaken(QStringLiteral("a"), -1));
    // A position past the end changes nothing. Removing 0 then moves B from 1 to 0.
    sheet.removeItemAt(5);
    sheet.removeItemAt(0);
    QCOMPARE(sheet.itemCount(), 1);
    QCOMPARE(sheet.indexOfItem(b), 0);

    b->appendCmd(new ZuBOSheetItemCmd(QStringLiteral("id:x"), QStringLiteral("value"), QString(), true));
    b->removeCmdAt(3);
    QCOMPARE(b->cmdCount(), 1);
    b->removeCmdAt(0);
    QCOMPARE(b->cmdCount(), 0);

    // setAll keeps the identity.
    const QUuid key = b->keyGuid();
    // The key has to survive an edit, since linked items and lookups find an item by it.
    b->setAll(QStringLiteral("C"), QStringLiteral("v"), QStringLiteral("x"), false, true, 3, QUuid(),
              QStringLiteral("1\tone"));
    QCOMPARE(b->keyGuid(), key);
    QCOMPARE(b->comboItemCount(), 1);
    QVERIFY(b->isEncryption());

    ZuBOOption options;
    options.appendSheet(new ZuBORegexSheet);
    options.removeSheetAt(1);
    QCOMPARE(options.sheetCount(), 1);
    options.removeSheetAt(0);
    QCOMPARE(options.sheetCount(), 0);
}

void TestZuBSheets::sheetFieldsInFiles()
{
    // Missing attributes read as empty values: an item without KeyGuid has the null identity.
    const QByteArray xml =
        "<options><Sheets><SheetsChild Title='t' Regex='x.*'><ItemList>"
        "<ItemListChild Title='a' Kind='3.7' EditEnable='TRUE'><ComboxItems><ComboxItemsChild Value='1' Title='one'/>"
        "</ComboxItems></ItemListChild><ItemListChild/></ItemList></SheetsChild><SheetsChild/></Sheets></options>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(xml);
    // Closing writes out buffered bytes; the loader could otherwise read an incomplete file.
    file.close();

    ZuBOOption options;
    QVERIFY(options.loadFromFile(path));
    QCOMPARE(options.sheetCount(), 2);
    const ZuBORegexSheet *sheet = options.sheetAt(0);
    QCOMPARE(sheet->regex(), QStringLiteral("x.*"));
    QCOMPARE(sheet->imagePath(), QString());
    QCOMPARE(sheet->itemCount(), 2);
    const ZuBOSheetItem *item = sheet->itemAt(0);
    // 3.7 is cut to 3, not rounded to 4, and TRUE in capitals counts as true.
    QCOMPARE(item->kind(), 3L);
    QVERIFY(item->editEnable());
    QVERIFY(item->keyGuid().isNull());
    QCOMPARE(item->displayText(QStringLiteral("1")), QStringLiteral("one"));
    QCOMPARE(item->cmdCount(), 0);
    // Both loaded items have the null key, yet searching for it finds neither.
    QCOMPARE(sheet->itemByKeyGuid(QUuid()), nullptr);
    QCOMPARE(options.sheetAt(1)->itemCount(), 0);
    QCOMPARE(options._findRegexSheet(QStringLiteral("xyz")), sheet);
}

QTEST_GUILESS_MAIN(TestZuBSheets)
#include "tst_zub_sheets.moc"
