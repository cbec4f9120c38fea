/*
 * Tests the attribute table first as a bare C++ object, then through a QML scene. In the scene
 * tests a row built in C++ is added to the table, a frame is run so that the view catches up, and
 * the row's items are found by object name and driven with mouse and keys. The outcome is read
 * back from the C++ row, which holds the stored value, and from item properties. The scene tests
 * that type or click also require that QML logged no warnings.
 */
#include "ZuQmlTestHost.h"
#include "ZuQuickTestMain.h"
#include "ZuSC_AttributeItem.h"
#include "ZuSC_AttributeTable.h"

#include <QPointer>

using zutest::ZuQmlTestHost;

namespace {

// The two names serve different lookups: test.find takes objectName "table" and returns the QML
// item, test.control takes controlName "sheet" and returns the C++ control.
const QByteArray kTableDocument = R"(
    import QtQuick 2.2
    Item {
        ZuSC_AttributeTable { objectName: "table"; controlName: "sheet"; width: 400; height: 300 }
    })";

// A kind that matches none of the branches falls through to the last return, a button row with an
// empty callback. The data row "button without callback" relies on that, and a misspelt kind would
// end there too.
ZuSC_AttributeItem *makeRow(const QString &kind)
{
    // The order matters: "大阪" is at index 1, so choosing the next entry must give index 2, "京都".
    // "名古屋" is deliberately absent.
    const QStringList cities = {"东京", "大阪", "京都"};
    if (kind == "text")
        return new ZuSC_AttributeItem("姓名", "a", false, false, 1, false, {}, false, {}, {}, {});
    if (kind == "password")
        return new ZuSC_AttributeItem("密码", "secret", false, true, 2, false, {}, false, {}, {}, {});
    if (kind == "read only")
        return new ZuSC_AttributeItem("编号", "42", true, false, 3, false, {}, false, {}, {}, {});
    if (kind == "list")
        return new ZuSC_AttributeItem("城市", "大阪", false, false, 4, true, cities, false, {}, {}, {});
    if (kind == "list, other value")
        return new ZuSC_AttributeItem("城市", "名古屋", false, false, 4, true, cities, false, {}, {}, {});
    if (kind == "button")
        return new ZuSC_AttributeItem("片假名", "やまだ", false, false, 5, false, {}, true, "转换",
                                      [] { return QStringLiteral("ヤマダ"); }, {});
    return new ZuSC_AttributeItem("片假名", "やまだ", false, false, 6, false, {}, true, "转换", {}, {});
}

} // namespace

// The class is declared in a .cpp file, so Q_OBJECT needs the .moc include at the end. Qt Test
// runs each private slot as a test, and a slot ending in _data supplies the rows for its namesake.
class TestZuSCAttributeTable : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndCaptions();
    void editRowsInQml_data();
    void editRowsInQml();
    void programsChangesShowAtOnce();
    void clearAllShowsOnlyNewRows();
    void collapsedTableShowsNothing();
};

void TestZuSCAttributeTable::rowsAndCaptions()
{
    ZuSC_AttributeTable table(11);
    QSignalSpy titles(&table, &ZuSC_AttributeTable::attributeTitleChanged);
    table.setAttributeTitle("表单项目");
    table.setAttributeTitle("表单项目");
    // The second, equal title must not emit again, hence one signal for two calls.
    QCOMPARE(titles.count(), 1);

    const QUuid bound = QUuid::createUuid();
    // Two rows share the null bind id, so the lookup below can show which of them wins.
    auto *unboundFirst = new ZuSC_AttributeItem("a", "1", false, false, 0, false, {}, false, {}, {}, {});
    auto *unboundSecond = new ZuSC_AttributeItem("b", "2", false, false, 0, false, {}, false, {}, {}, {});
    auto *boundRow = new ZuSC_AttributeItem("c", "3", false, false, 0, false, {}, false, {}, {}, bound);
    QSignalSpy rows(&table, &ZuSC_AttributeTable::attributeListChanged);
    for (auto *row : {unboundFirst, unboundSecond, boundRow})
        table.addAttributeItems(row);
    QCOMPARE(rows.count(), 3);
    QCOMPARE(table.getAttributeItems(), (QList<ZuSC_AttributeItem *>{unboundFirst, unboundSecond, boundRow}));
    // A null id is matched like any other, and the earliest added row is returned. An id that no
    // row has gives nullptr.
    QCOMPARE(table.findItemByBindGuid(QUuid()), unboundFirst);
    QCOMPARE(table.findItemByBindGuid(bound), boundRow);
    QCOMPARE(table.findItemByBindGuid(QUuid::createUuid()), nullptr);

    // Entries can be added even to a row that was not created as a list.
    boundRow->addComboxItem("x");
    QCOMPARE(boundRow->qml_ComboxItems(), QStringList{"x"});
    QCOMPARE(boundRow->qml_OnBtnClicked(), QString()); // no callback
    QCOMPARE(boundRow->getItemText(), QString("3"));   // not stored by the button itself
}

// The stored column is the row's text after the action. An empty action checks that merely showing
// the row leaves its value alone.
void TestZuSCAttributeTable::editRowsInQml_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("stored");

    QTest::newRow("text: typing") << "text" << "type" << "abc";
    // The typed "bc" is appended to the existing text, so "secret" becomes "secretbc".
    QTest::newRow("password: typing") << "password" << "type" << "secretbc";
    QTest::newRow("read only: typing changes nothing") << "read only" << "type" << "42";
    QTest::newRow("list: first choice is the value") << "list" << "" << "大阪";
    QTest::newRow("list: choosing stores at once") << "list" << "choose" << "京都";
    QTest::newRow("list: value not among the entries is kept") << "list, other value" << "" << "名古屋";
    QTest::newRow("button: the callback's answer") << "button" << "button" << "ヤマダ";
    // An empty callback still counts as an answer: the old text "やまだ" is replaced by an empty one.
    QTest::newRow("button without callback: empty") << "button without callback" << "button" << "";
}

void TestZuSCAttributeTable::editRowsInQml()
{
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(QString, stored);

    ZuQmlTestHost test;
    QVERIFY(test.load(kTableDocument));
    auto *table = test.control<ZuSC_AttributeTable>("sheet");
    ZuSC_AttributeItem *item = makeRow(kind);
    table->addAttributeItems(item);
    // The row's items are looked up only after a frame, which lets the list view create them for
    // the new entry.
    test.frame();
    QQuickItem *row = test.find("attributeRow_0");
    QVERIFY(row);
    // Each row holds both a text field and a combo box, and the checks below tell them apart by
    // visibility only.
    QQuickItem *field = test.find("valueField", row);
    QQuickItem *combo = test.find("attributeComboBox", row);

    QCOMPARE(field->isVisible(), !item->qml_IsCombox());
    QCOMPARE(combo->isVisible(), item->qml_IsCombox());
    QCOMPARE(field->property("echoMode").toInt(), item->qml_IsEncryption() ? 2 /* Password */ : 0);
    QCOMPARE(test.find("valueButton", row)->isVisible(), item->qml_IsNeedBtn());
    if (item->qml_IsCombox()) {
        // The entry equal to the value is chosen; a combo box shows its first entry when none is.
        const int index = item->qml_ComboxItems().indexOf(item->qml_GetItemText());
        // For "名古屋" indexOf gives -1, so index 0 is expected on screen while the stored text must
        // stay "名古屋". For "大阪" both are 1.
        QCOMPARE(combo->property("currentIndex").toInt(), qMax(index, 0));
    }

    if (action == "type") {
        test.click(field);
        // The click may put the cursor anywhere in the text. End moves it behind the last
        // character, so that "a" plus "bc" gives "abc".
        test.key(Qt::Key_End);
        test.keyClicks("bc");
    } else if (action == "choose") {
        QMetaObject::invokeMethod(combo, "__selectNextItem"); // what the arrow keys and the wheel do
        QCOMPARE(combo->property("currentIndex").toInt(), 2);
    } else if (action == "button") {
        // qml_OnBtnClicked only returns the answer, as the first test shows, so the QML side has
        // to put it into the field and into the row. Both places are checked.
        test.click(test.find("valueButtonArea", row));
        QCOMPARE(field->property("text").toString(), stored);
    }
    QCOMPARE(item->qml_GetItemText(), stored);
    QCOMPARE(test.warnings(), QStringList());
}

// A text and a placeholder the program sets after the row is shown reach its field at once; the
// user's typing goes on from there.
void TestZuSCAttributeTable::programsChangesShowAtOnce()
{
    ZuQmlTestHost test;
    QVERIFY(test.load(kTableDocument));
    auto *table = test.control<ZuSC_AttributeTable>("sheet");
    ZuSC_AttributeItem *item = new ZuSC_AttributeItem("密码", QString(), false, true, 2, false, {}, false, {}, {}, {});
    item->setPlaceholderText("已保存");
    table->addAttributeItems(item);
    test.frame();
    QQuickItem *field = test.find("valueField", test.find("attributeRow_0"));
    QCOMPARE(field->property("placeholderText").toString(), QStringLiteral("已保存"));
    QSignalSpy texts(item, &ZuSC_AttributeItem::itemTextChanged);

    // No frame is run between these setters and the checks, so the field must follow through
    // change signals and not through a later redraw.
    item->setItemText("新的");
    item->setPlaceholderText(QString());
    // Only the text change counts here; changing the placeholder must not emit itemTextChanged.
    QCOMPARE(texts.count(), 1);
    QCOMPARE(field->property("text").toString(), QStringLiteral("新的"));
    QCOMPARE(field->property("placeholderText").toString(), QString());
    test.click(field);
    test.key(Qt::Key_End);
    test.keyClicks("x");
    QCOMPARE(item->qml_GetItemText(), QStringLiteral("新的x"));
    QCOMPARE(texts.count(), 1); // what QML stores is not announced back
    QCOMPARE(test.warnings(), QStringList());
}

void TestZuSCAttributeTable::clearAllShowsOnlyNewRows()
{
    ZuQmlTestHost test;
    QVERIFY(test.load(kTableDocument));
    auto *table = test.control<ZuSC_AttributeTable>("sheet");
    table->addAttributeItems(makeRow("text"));
    table->addAttributeItems(makeRow("list"));
    test.frame();
    // The QPointer turns null when the row is destroyed, which shows that clearAll disposes of the
    // rows added to the table. Callers must not keep plain pointers to them.
    QPointer<ZuSC_AttributeItem> old = table->getAttributeItems().first();
    table->clearAll();
    QVERIFY(table->getAttributeItems().isEmpty());
    // The list is empty at once, but the row's destruction is checked only after a frame, which
    // leaves room for a deferred delete.
    test.frame();
    QVERIFY(old.isNull());
    QCOMPARE(test.find("attributeRow_0"), nullptr);

    table->addAttributeItems(makeRow("read only"));
    test.frame();
    QQuickItem *list = test.find("attributeListView");
    QCOMPARE(list->property("count").toInt(), 1);
    // Index 1 existed before clearAll, so finding it now would mean that an old row's item was
    // left behind.
    QCOMPARE(test.find("attributeRow_1"), nullptr);
    QCOMPARE(test.warnings(), QStringList());
}

void TestZuSCAttributeTable::collapsedTableShowsNothing()
{
    ZuQmlTestHost test;
    QVERIFY(test.load(kTableDocument));
    auto *table = test.control<ZuSC_AttributeTable>("sheet");
    table->addAttributeItems(makeRow("text"));
    QQuickItem *item = test.find("table");
    test.frame();
    QCOMPARE(item->property("attribute_TitleHeight").toInt(), 30);
    // With one row the content is 30 high.
    QCOMPARE(item->property("attribute_ContentHeight").toReal(), 30.0);
    item->setHeight(0);
    test.frame();
    QCOMPARE(item->property("attribute_TitleHeight").toInt(), 0);
    QCOMPARE(item->property("attribute_ItemHeight").toInt(), 0);
    QVERIFY(!test.find("attributeHeader")->isVisible());
    // The row's item still exists after collapsing; it is its height that drops to 0.
    QCOMPARE(test.find("attributeRow_0")->height(), 0.0);
}

ZU_QUICK_TEST_MAIN(TestZuSCAttributeTable)
#include "tst_zusc_attributetable.moc"
