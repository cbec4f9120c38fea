/*
 * Puts list members of records through the fields-object framework and back: shared records,
 * records by value and plain values. A record hands each of its lists to the framework as an array
 * proxy together with a creator, and that one declaration serves saving and loading alike. In the
 * XML, a list becomes an element named by its key, and its items become child elements named by
 * the key plus "Child". A process-wide count of live items runs beside the value checks. The tests
 * close the scope of their records and then expect the count back at zero, so an item that is
 * leaked shows up even when the lists compare equal.
 */
#include "ZuFieldObjXml.h"
#include "ZuFieldsObject.h"
#include "ZuFieldsValueArrayProxy.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <QtTest>

// Lists of shared records, of records by value and of plain values, read and written through the
// fields-object framework.

namespace {

// Constructors of the item types raise it and destructors lower it. It is shared by all tests, so
// a leak in one of them would also upset the counts of the next.
int g_liveItems = 0;

struct CountedItem : ZuFieldsObject
{
    int n = 0;
    QString text;

    CountedItem() { ++g_liveItems; }
    // A copy gets a destructor call of its own, so it has to count too. With the implicit copy
    // constructor the count would go below zero once the copies in a value list are destroyed.
    CountedItem(const CountedItem &other) : ZuFieldsObject(other), n(other.n), text(other.text) { ++g_liveItems; }
    // Assignment makes no new object, so the count stays as it is.
    CountedItem &operator=(const CountedItem &) = default;
    ~CountedItem() override { --g_liveItems; }

    void LoopFields(FieldsLooper &looper) const override
    {
        // The && ends the walk as soon as a Visit answers false, so text is not visited then.
        looper.Visit(QStringLiteral("n"), n) && looper.Visit(QStringLiteral("text"), text);
    }
};

// A record of another class than the list's, and one whose reading fails.
struct OtherItem : ZuFieldsObject
{
    OtherItem() { ++g_liveItems; }
    ~OtherItem() override { --g_liveItems; }
    void LoopFields(FieldsLooper &) const override {}
};

// Fits the list by its class, so the only thing that goes wrong is the reading, after the item has
// already been created. The base constructor does the counting.
struct FailingItem : CountedItem
{
    bool FromXml(const QDomElement &) override { throw ZuException(QStringLiteral("bad item")); }
};

struct ListsRecord : ZuFieldsObject
{
    QString title;
    QList<QSharedPointer<CountedItem>> shared;
    QList<CountedItem> values;
    QList<QString> names;
    QList<int> numbers;

    void LoopFields(FieldsLooper &looper) const override { looper.Visit(QStringLiteral("Title"), title); }

    // Although const, this is also the way in for loading: FromXml appends to the lists through
    // these proxies. The proxies are locals and last only for this call. A false answer from fn
    // ends the walk, and the lists after it are then not visited.
    void LoopObjectArrays(ArrayLooper fn) const override
    {
        auto sharedProxy = ZuMakeArrayProxy(shared);
        if (!fn(QStringLiteral("Shared"), sharedProxy, sharedCreator))
            return;
        auto valueProxy = ZuMakeArrayProxy(values);
        if (!fn(QStringLiteral("Values"), valueProxy, ZuNewOwnedItemCreator<CountedItem>()))
            return;
        // A plain value has no fields to name its attribute, so the name is given here: "a.b" is
        // written as a NamesChild element with Id="a.b".
        auto nameProxy = ZuMakeValueArrayProxy(names, QStringLiteral("Id"));
        if (!fn(QStringLiteral("Names"), nameProxy, nameProxy.Creator()))
            return;
        auto numberProxy = ZuMakeValueArrayProxy(numbers, QStringLiteral("N"));
        fn(QStringLiteral("Numbers"), numberProxy, numberProxy.Creator());
    }

    // By the item's "Kind": "other" makes a record of another class, "skip" none, "fail" one
    // whose reading throws, "raw" a bare pointer proxy; anything else a CountedItem.
    ZuFieldsObjectCreator sharedCreator = [](const QDomElement &item) -> ZuFieldsObjectProxyPtr {
        // An item without the attribute gives an empty string, which matches none of the cases and
        // ends at the CountedItem below.
        const QString kind = item.attribute(QStringLiteral("Kind"));
        // A null proxy means no record for this element; reading goes on with the next one.
        if (kind == QLatin1String("skip"))
            return ZuFieldsObjectProxyPtr();
        if (kind == QLatin1String("other"))
            return ZuMakeOwnerProxy(QSharedPointer<OtherItem>(new OtherItem));
        if (kind == QLatin1String("fail"))
            return ZuMakeOwnerProxy(QSharedPointer<FailingItem>(new FailingItem));
        // The proxy holds a bare pointer rather than a shared one, so the list has to take over
        // ownership for the item to be freed later.
        if (kind == QLatin1String("raw"))
            return ZuFieldsObjectProxyPtr(new ZuFieldsObjectProxyT<CountedItem *>(new CountedItem));
        return ZuMakeOwnerProxy(QSharedPointer<CountedItem>(new CountedItem));
    };
};

// Two lists reported under one key, as a queue per level is: written as two elements of that name.
struct TwinListsRecord : ZuFieldsObject
{
    QList<QSharedPointer<CountedItem>> first;
    QList<QSharedPointer<CountedItem>> second;

    void LoopFields(FieldsLooper &) const override {}

    void LoopObjectArrays(ArrayLooper fn) const override
    {
        // The order of the two calls decides which element belongs to which list: the first call
        // gets the first Tasks element, the second call the next one.
        auto firstProxy = ZuMakeArrayProxy(first);
        if (!fn(QStringLiteral("Tasks"), firstProxy, creator))
            return;
        auto secondProxy = ZuMakeArrayProxy(second);
        fn(QStringLiteral("Tasks"), secondProxy, creator);
    }

    ZuFieldsObjectCreator creator = [](const QDomElement &) -> ZuFieldsObjectProxyPtr {
        return ZuMakeOwnerProxy(QSharedPointer<CountedItem>(new CountedItem));
    };
};

QList<int> numbersOf(const QList<QSharedPointer<CountedItem>> &items)
{
    QList<int> numbers;
    for (const auto &item : items)
        numbers.append(item->n);
    return numbers;
}

// Text that does not parse gives a null element, which the data-driven tests check for before they
// read from it.
QDomElement parse(QDomDocument &document, const QString &xml)
{
    if (!document.setContent(xml))
        return QDomElement();
    return document.documentElement();
}

} // namespace

class TestZuArrayProxy : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so items left behind by an earlier one are
    // noticed here and not blamed on later code.
    void init() { QCOMPARE(g_liveItems, 0); }
    void roundTrip();
    void itemsReadFromXml_data();
    void itemsReadFromXml();
    void failedItemIsFreed();
    void keyReportedTwice_data();
    void keyReportedTwice();
};

void TestZuArrayProxy::roundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lists.xml"));
    {
        // Both records and their items end with this block, so the count after it sees only what
        // was leaked.
        ListsRecord record;
        record.title = QStringLiteral("t");
        for (int i = 0; i < 3; ++i) {
            QSharedPointer<CountedItem> item(new CountedItem);
            item->n = i;
            item->text = QStringLiteral("s%1").arg(i);
            record.shared.append(item);
            // The list keeps a copy and this local ends with each pass, which is why copies must
            // be counted.
            CountedItem value;
            value.n = 10 + i;
            record.values.append(value);
        }
        // The empty string must come back as an entry of its own rather than vanish, and the quote
        // needs escaping inside an attribute.
        record.names = {QStringLiteral("a.b"), QString(), QStringLiteral("c\"d")};
        record.numbers = {7, -1};
        QVERIFY(ZuFieldObjXml::saveToXml(path, record, QStringLiteral("Lists")));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("<Shared>"));
        QVERIFY(text.contains("<SharedChild"));
        QVERIFY(text.contains("<NamesChild Id=\"a.b\"/>"));
        QVERIFY(text.contains("<NumbersChild N=\"-1\"/>"));

        // Another root name is read all the same by the any-root reader.
        ListsRecord loaded;
        QVERIFY(ZuFieldObjXml::loadFromXml(path, loaded));
        QCOMPARE(loaded.title, record.title);
        QCOMPARE(loaded.shared.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(loaded.shared.at(i)->n, i);
            QCOMPARE(loaded.shared.at(i)->text, record.shared.at(i)->text);
            QCOMPARE(loaded.values.at(i).n, 10 + i);
        }
        QCOMPARE(loaded.names, record.names);
        QCOMPARE(loaded.numbers, record.numbers);

        // Saving the loaded record must give the same bytes, which also covers details not
        // compared above, such as the text of the value items.
        const QString again = dir.filePath(QStringLiteral("again.xml"));
        QVERIFY(ZuFieldObjXml::saveToXml(again, loaded, QStringLiteral("Lists")));
        QFile second(again);
        QVERIFY(second.open(QIODevice::ReadOnly));
        QCOMPARE(second.readAll(), text);
    }
    QCOMPARE(g_liveItems, 0);
}

void TestZuArrayProxy::itemsReadFromXml_data()
{
    // The first column is the content of the Shared element, the second the n of each item that
    // should be added from it.
    QTest::addColumn<QString>("items");
    QTest::addColumn<QList<int>>("numbers");

    QTest::newRow("all kept") << "<SharedChild n='1'/><SharedChild n='2'/>" << QList<int>{1, 2};
    QTest::newRow("skipped item") << "<SharedChild n='1'/><SharedChild Kind='skip' n='2'/><SharedChild n='3'/>"
                                  << QList<int>{1, 3};
    // An OtherItem cannot go into a list of CountedItem pointers, so it is dropped and reading
    // continues with 4.
    QTest::newRow("other class left out")
        << "<SharedChild Kind='other'/><SharedChild n='4'/>" << QList<int>{4};
    QTest::newRow("bare pointer taken over") << "<SharedChild Kind='raw' n='5'/>" << QList<int>{5};
    QTest::newRow("comment is no item") << "<!-- x --><SharedChild n='6'/>" << QList<int>{6};
}

void TestZuArrayProxy::itemsReadFromXml()
{
    QFETCH(QString, items);
    QFETCH(QList<int>, numbers);
    {
        QDomDocument document;
        const QDomElement root = parse(document, QStringLiteral("<R><Shared>%1</Shared></R>").arg(items));
        QVERIFY(!root.isNull());
        ListsRecord record;
        // The list is not empty beforehand, so the test can tell appending from replacing.
        QSharedPointer<CountedItem> before(new CountedItem);
        before->n = 0;
        record.shared.append(before);
        record.FromXml(root);

        QList<int> read;
        for (const auto &item : record.shared)
            read.append(item->n);
        QCOMPARE(read, QList<int>{0} + numbers); // appended behind what was there
        // The local pointer and the first list entry share one object, which counts once. In the
        // "skipped item" row the list reads 0, 1, 3 and the count is 3.
        QCOMPARE(g_liveItems, read.size());      // nothing left over from skipped items
    }
    QCOMPARE(g_liveItems, 0);
}

void TestZuArrayProxy::failedItemIsFreed()
{
    {
        QDomDocument document;
        const QDomElement root = parse(document,
            QStringLiteral("<R><Shared><SharedChild n='1'/><SharedChild Kind='fail'/></Shared></R>"));
        ListsRecord record;
        // The exception leaves FromXml in the middle of the list. The item read before it stays in
        // the list, and the failed one must be freed on the way out, so one item is alive.
        QVERIFY_EXCEPTION_THROWN(record.FromXml(root), ZuException);
        QCOMPARE(record.shared.size(), 1);
        QCOMPARE(g_liveItems, 1);
    }
    QCOMPARE(g_liveItems, 0);
}

void TestZuArrayProxy::keyReportedTwice_data()
{
    QTest::addColumn<QString>("lists");
    QTest::addColumn<QList<int>>("first");
    QTest::addColumn<QList<int>>("second");

    QTest::newRow("one element each") << "<Tasks><TasksChild n='1'/><TasksChild n='2'/></Tasks>"
                                         "<Tasks><TasksChild n='3'/></Tasks>"
                                      << QList<int>{1, 2} << QList<int>{3};
    // An empty element still uses up the first list's turn, so 3 goes to the second list.
    QTest::newRow("first empty") << "<Tasks/><Tasks><TasksChild n='3'/></Tasks>" << QList<int>{} << QList<int>{3};
    // With no second element left, the second list stays empty and does not read the first element
    // again.
    QTest::newRow("only one element") << "<Tasks><TasksChild n='1'/></Tasks>" << QList<int>{1} << QList<int>{};
    QTest::newRow("a third element is read by nobody")
        << "<Tasks><TasksChild n='1'/></Tasks><Tasks><TasksChild n='2'/></Tasks><Tasks><TasksChild n='9'/></Tasks>"
        << QList<int>{1} << QList<int>{2};
}

void TestZuArrayProxy::keyReportedTwice()
{
    QFETCH(QString, lists);
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, second);
    {
        QDomDocument document;
        const QDomElement root = parse(document, QStringLiteral("<R>%1</R>").arg(lists));
        QVERIFY(!root.isNull());
        TwinListsRecord record;
        record.FromXml(root);
        QCOMPARE(numbersOf(record.first), first);
        QCOMPARE(numbersOf(record.second), second);

        // Written back as two elements, in the order of the lists.
        QDomDocument out;
        // This round trip stays in memory: the element is filled by ToXml and read again without a
        // file.
        QDomElement written = out.createElement(QStringLiteral("R"));
        out.appendChild(written);
        record.ToXml(written);
        TwinListsRecord again;
        again.FromXml(written);
        QCOMPARE(numbersOf(again.first), first);
        QCOMPARE(numbersOf(again.second), second);
    }
    QCOMPARE(g_liveItems, 0);

    // A key reported once still reads every element of its name.
    QDomDocument document;
    const QDomElement root = parse(document, QStringLiteral("<R><Shared><SharedChild n='1'/></Shared>"
                                                            "<Shared><SharedChild n='2'/></Shared></R>"));
    ListsRecord record;
    record.FromXml(root);
    // The extra parentheses keep the macro from taking the comma inside the braces as the start of
    // another argument.
    QCOMPARE(numbersOf(record.shared), (QList<int>{1, 2}));
}

QTEST_APPLESS_MAIN(TestZuArrayProxy)
#include "tst_zuarrayproxy.moc"
