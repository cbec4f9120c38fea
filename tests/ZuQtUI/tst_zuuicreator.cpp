// The UI creator walks a record and has the element creator make one item per part of it, in
// the record's order: the record, its fields, each sub-record member with its tree, each list
// with the trees of its elements.
#include "ZuFieldsObject.h"
#include "ZuIUiElementCreator.h"
#include "ZuUiCreator.h"
#include "ZuUiItem.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A record with no parts. The loops over sub-records and lists are left to the base class, which
// visits nothing, so one item is expected for the whole record.
class Bare : public ZuFieldsObject
{
public:
    void LoopFields(FieldsLooper &) const override {}
};

class Leaf : public ZuFieldsObject
{
public:
    explicit Leaf(const QString &name = QString())
        : name(name)
    {
    }
    // Visit returns whether to go on: when it gives false for name, the && skips n.
    void LoopFields(FieldsLooper &looper) const override { looper.Visit("name", name) && looper.Visit("n", n); }

    QString name;
    int n = 0;
};

// Fields f1 and f2, a sub-record s held by pointer (may be unset), a list l.
class Record : public ZuFieldsObject
{
public:
    Record() = default;
    // The destructor deletes s and the elements of l, so a copy holding the same pointers would
    // delete them a second time.
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;
    ~Record() override
    {
        delete s;
        qDeleteAll(l);
    }

    void LoopFields(FieldsLooper &looper) const override { looper.Visit("f1", f1) && looper.Visit("f2", f2); }
    void LoopObjects(ObjectLooper fn) const override
    {
        // The member is reported even when s is null, which is why the element creator can be
        // asked for a sub-record that is not there.
        ZuFieldsObjectProxyT<Leaf *> proxy(s);
        fn(QStringLiteral("s"), proxy, ZuPointerMemberCreator(s));
    }
    void LoopObjectArrays(ArrayLooper fn) const override
    {
        auto proxy = ZuMakeArrayProxy(l);
        fn(QStringLiteral("l"), proxy, ZuNewItemCreator<Leaf>());
    }

    QString f1;
    int f2 = 0;
    Leaf *s = nullptr;
    QList<Leaf *> l;
};

class Item : public ZuUiItem
{
public:
    explicit Item(const QString &name)
        : name(name)
    {
    }
    QString name;
};

// What the element creator was asked, as "<call> <what> in <parent item>", and the items it made.
struct Log
{
    QStringList calls;
    std::vector<std::unique_ptr<Item>> items;

    Item *make(const QString &name)
    {
        // The vector may move its unique_ptrs as it grows, but the items stay where they are on
        // the heap, so pointers given out earlier remain valid.
        items.push_back(std::make_unique<Item>(name));
        return items.back().get();
    }
};

QString nameOf(ZuUiItem *item)
{
    // The unchecked cast relies on these tests using no other kind of ZuUiItem than Item.
    return item ? static_cast<Item *>(item)->name : QStringLiteral("none");
}

QString nameOf(const ZuFieldsObject &object)
{
    // Leaves are told apart by their own names, other records by their type, so leaves in one test
    // need different names for the log to be clear.
    if (const auto *leaf = dynamic_cast<const Leaf *>(&object))
        return leaf->name;
    return dynamic_cast<const Record *>(&object) ? QStringLiteral("record") : QStringLiteral("bare");
}

class RecordingCreator : public ZuIUiElementCreator
{
public:
    // The two flags make the creator answer null for a sub-record's place or for a list. The flag
    // behind deleted is written in the destructor, so it must outlive this object.
    RecordingCreator(Log &log, bool nullPlace, bool nullContainer, bool *deleted)
        : m_log(log)
        , m_nullPlace(nullPlace)
        , m_nullContainer(nullContainer)
        , m_deleted(deleted)
    {
    }
    ~RecordingCreator() override { *m_deleted = true; }

    ZuUiItem *CreateArrayItem(ZuFieldsObjectArrayProxy &list, ZuUiItem *parent) override
    {
        // The request is logged before the answer is chosen, so a call that yields null still
        // appears in the log.
        m_log.calls << QString("array(%1) in %2").arg(list.Count()).arg(nameOf(parent));
        return m_nullContainer ? nullptr : m_log.make("list");
    }
    ZuUiItem *CreateFieldItem(ZuFieldPtr &field, ZuUiItem *parent) override
    {
        m_log.calls << QString("field %1 in %2").arg(field->GetName(), nameOf(parent));
        return m_log.make(field->GetName());
    }
    ZuUiItem *CreateObjectItem(const ZuFieldsObject &object, ZuUiItem *parent) override
    {
        m_log.calls << QString("object %1 in %2").arg(nameOf(object), nameOf(parent));
        return m_log.make(nameOf(object));
    }
    ZuUiItem *CreateSubObjectItem(ZuFieldsObject *subObject, ZuUiItem *parent) override
    {
        m_log.calls << QString("sub %1 in %2").arg(subObject ? nameOf(*subObject) : "null", nameOf(parent));
        return m_nullPlace ? nullptr : m_log.make("place");
    }

private:
    Log &m_log;
    const bool m_nullPlace;
    const bool m_nullContainer;
    bool *m_deleted;
};

} // namespace

class TestZuUiCreator : public QObject
{
    Q_OBJECT

private slots:
    void bareRecordGivesOneItem();
    void itemTreeFollowsTheRecord_data();
    void itemTreeFollowsTheRecord();
};

void TestZuUiCreator::bareRecordGivesOneItem()
{
    Log log;
    bool deleted = false;
    Item parent("host");
    {
        const ZuUiCreator creator(new RecordingCreator(log, false, false, &deleted));
        Bare bare;
        ZuUiItem *item = creator.CreateObject(bare, &parent);
        QCOMPARE(log.calls, QStringList{"object bare in host"});
        // The returned item is the first one made, the one for the record itself.
        QCOMPARE(item, static_cast<ZuUiItem *>(log.items.front().get()));
        QVERIFY(!deleted);
    }
    QVERIFY(deleted); // the creator owns its element creator
}

void TestZuUiCreator::itemTreeFollowsTheRecord_data()
{
    QTest::addColumn<bool>("subSet");
    QTest::addColumn<bool>("nullPlace");
    QTest::addColumn<bool>("nullContainer");
    QTest::addColumn<QStringList>("calls");

    // Common to all rows: the record is created with a null parent, hence "none", and its fields
    // then go into the record's item.
    const QStringList head{"object record in none", "field f1 in record", "field f2 in record"};
    const QStringList elements{"object e0 in list", "field name in e0", "field n in e0",
                               "object e1 in list", "field name in e1", "field n in e1"};
    // A sub-record that is set takes two requests: a place inside the record's item, then the
    // object inside that place, with its fields under the object. The list follows after it.
    QTest::newRow("all members") << true << false << false
                                 << head + QStringList{"sub s1 in record", "object s1 in place", "field name in s1",
                                                       "field n in s1", "array(2) in record"}
            + elements;
    // With s null the place is still asked for, but no object follows, and the walk goes on to the
    // list.
    QTest::newRow("sub-record not set") << false << false << false
                                        << head + QStringList{"sub null in record", "array(2) in record"} + elements;
    // If the creator gives no place, the sub-record's object falls back to the record's own item
    // as its parent.
    QTest::newRow("no place for the sub-record")
        << true << true << false
        << head + QStringList{"sub s1 in record", "object s1 in record", "field name in s1", "field n in s1",
                              "array(2) in record"}
            + elements;
    // A list without a container has no such fallback: its elements get a null parent. The
    // replacement touches just the two object lines, since the fields still hang on e0 and e1.
    QStringList orphans = elements;
    orphans.replaceInStrings(" in list", " in none");
    QTest::newRow("no container") << false << false << true
                                  << head + QStringList{"sub null in record", "array(2) in record"} + orphans;
}

void TestZuUiCreator::itemTreeFollowsTheRecord()
{
    QFETCH(bool, subSet);
    QFETCH(bool, nullPlace);
    QFETCH(bool, nullContainer);
    QFETCH(QStringList, calls);

    Record record;
    if (subSet)
        record.s = new Leaf("s1");
    // The record deletes these leaves in its destructor, as it does s.
    record.l << new Leaf("e0") << new Leaf("e1");
    // Declared before the creator and so destroyed after it, because the element creator holds a
    // reference to log and writes to deleted as it goes.
    Log log;
    bool deleted = false;
    const ZuUiCreator creator(new RecordingCreator(log, nullPlace, nullContainer, &deleted));
    ZuUiItem *item = creator.CreateObject(record, nullptr);
    // Comparing the whole list checks the order and the parents, and also that no extra request
    // was made.
    QCOMPARE(log.calls, calls);
    QCOMPARE(nameOf(item), QString("record"));
}

// The items are plain objects with no window behind them, so the test runs without a GUI
// application.
QTEST_GUILESS_MAIN(TestZuUiCreator)
#include "tst_zuuicreator.moc"
