// Statements over records, run twice: on SQLite through Qt's own driver, and as the SQL Server back
// end through Qt's ODBC driver, with the SQLite ODBC driver registered under the SQL Server driver
// name in an odbcinst.ini of the test's own.
#include "DatabaseTestRecords.h"
#include "TestRecords.h"
#include "ZuDBException.h"
#include "ZuDatabaseMdb.h"
#include "ZuDatabaseSqlite.h"
#include "ZuDatabaseSqlserver.h"
#include "ZuMutex.h"
#include "ZuSqlConnectionRegistry.h"
#include "ZuSqlStatementText.h"
#include "ZuTestLogCapture.h"
#include "ZuTestOdbc.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace zuqtbase;

namespace {

// With pages of 10 this gives three full pages and a partial one of 5 rows.
const int kRows = 35;

// Collects the records a select hands over.
struct Rows
{
    // Takes ownership of each record as it arrives, in the order of the select.
    std::vector<std::unique_ptr<ItemRecord>> items;

    ZuIDatabase::RowHandler handler()
    {
        // The lambda holds this, so the Rows object must outlive the select and stay in place. The
        // cast relies on the select being given newItem as its creator.
        return [this](ZuFieldsObject *record) { items.emplace_back(static_cast<ItemRecord *>(record)); };
    }
    QList<int> xs() const
    {
        QList<int> result;
        for (const auto &item : items)
            result.append(item->x);
        return result;
    }
};

QList<int> range(int first, int count)
{
    // For example, range(31, 5) gives 31 to 35, and a count of 0 gives an empty list.
    QList<int> result;
    for (int i = 0; i < count; ++i)
        result.append(first + i);
    return result;
}

struct AllTypesTable : AllTypesRecord
{
    AllTypesTable()
    {
        // This is 2^53 + 1, which a double cannot hold; a detour through floating point would
        // change it.
        l = 9007199254740993L;
        i = -42;
        // Quotes and placeholder marks break the text if it is pasted into a statement or used as
        // a format.
        s = QStringLiteral("名称 'quoted' \"double\" %1 %s");
        dt = QDateTime(QDate(2014, 7, 1), QTime(8, 5, 9));
        id = QUuid::createUuid();
        // 3.25 and 2.5 are exact in binary, so the round trip can be compared for equality.
        d = 3.25;
        f = 2.5f;
        // Outside the range of a signed byte, so a cut to 8 bits would show.
        sh = -300;
        b = true;
        bytes = QByteArray("bytes");
    }
};

// Counts the rows SQLite hands out through the view "counted_items" of the table "items": the
// view's label is computed per row by the function zu_seen, which counts its calls.
class RowsHandedOut
{
public:
    // Registers the function on the calling thread's connection of the database at path.
    bool install(const QString &connectionName)
    {
        // The false argument fetches the connection without opening it. The type name is checked
        // next, because the cast below is only valid for a handle that holds a sqlite3 pointer.
        const QVariant handle = QSqlDatabase::database(connectionName, false).driver()->handle();
        if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            return false;
        // data() points at the variant's stored value, which is itself a pointer, hence the extra
        // dereference.
        sqlite3 *db = *static_cast<sqlite3 *const *>(handle.data());
        // SQLite keeps this as user data and hands it back on each call, so the object must stay
        // alive and in place while the view is queried. The function exists only on this one
        // connection.
        return db && sqlite3_create_function(db, "zu_seen", 1, SQLITE_UTF8, this, &RowsHandedOut::seen, nullptr, nullptr)
                         == SQLITE_OK;
    }
    // Returns the count so far and starts again from 0.
    int take() { return std::exchange(m_count, 0); }

private:
    // Static because SQLite takes a plain function pointer; the object is recovered from the user
    // data.
    static void seen(sqlite3_context *context, int, sqlite3_value **values)
    {
        ++static_cast<RowsHandedOut *>(sqlite3_user_data(context))->m_count;
        // Gives the label back unchanged, so the view has the same content as the table.
        sqlite3_result_value(context, values[0]);
    }
    int m_count = 0;
};

using Statement = std::function<bool(const ZuIDatabase &)>;
using Query = std::function<void(const ZuIDatabase &)>;

} // namespace

// Test data columns store their values as variants, which need these types declared. The macro
// must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Statement)
Q_DECLARE_METATYPE(Query)

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void requirePages_data();
    void requirePages();
    void pagesCostOnePage_data();
    void pagesCostOnePage();
    void boundValuesStayValues();
    void floatingNumbersKeepEveryDigit_data();
    void floatingNumbersKeepEveryDigit();
    void requireOne();
    void allTypesRoundTrip();
    void updateSetsOnlyChangedFields();
    void deleteObject();
    void failedStatementsAreLogged_data();
    void failedStatementsAreLogged();
    void failedQueriesThrow_data();
    void failedQueriesThrow();
    void failedOpenThrows();
    void emptyKeyBinderThrowsAndFreesTheConnection();

private:
    bool odbc() const;
    std::unique_ptr<ZuIDatabase> makeDatabase(const QString &filePath) const;
    void fillItems();
    // Whether another thread could take this thread's connection lock now.
    bool connectionIsFree() const;

    zutest::ZuTestOdbcDrivers m_odbcConfig;
    // Declared before m_db, so that on destruction the database object goes before the folder
    // holding its file.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<ZuIDatabase> m_db;
};

void TestDatabase::initTestCase_data()
{
    // Rows added here are global data: the test functions run once for each row, and the code
    // reads the row's name from the "driver" column.
    zutest::ZuTestOdbcDrivers::AddDriverRows();
}

void TestDatabase::initTestCase()
{
    // The Windows driver names of the connection strings, mapped to the drivers of this system.
    QVERIFY(m_odbcConfig.Install());
}

void TestDatabase::init()
{
    QFETCH_GLOBAL(QString, driver);
    // A text means the driver cannot be used and says why; the tests are then skipped, not failed.
    const QString missing = m_odbcConfig.MissingDriver(driver);
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    // A new folder for each run of a test, so no table or row is left over from the one before.
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("test.db"));
    m_db = makeDatabase(m_path);
    QVERIFY(m_db->ExecuteSql(QString::fromLatin1(kItemsTable)));
}

void TestDatabase::cleanup()
{
    // The database object is released before its folder is deleted, as an open file can block the
    // removal on some systems.
    m_db.reset();
    m_dir.reset();
}

bool TestDatabase::odbc() const
{
    QFETCH_GLOBAL(QString, driver);
    return driver == QLatin1String("QODBC");
}

std::unique_ptr<ZuIDatabase> TestDatabase::makeDatabase(const QString &filePath) const
{
    // The server name "S" and the path are also the parts from which connectionIsFree builds the
    // connection name; they must stay the same in both places.
    if (odbc())
        return std::make_unique<ZuDatabaseSqlserver>(QStringLiteral("S"), filePath);
    return std::make_unique<ZuDatabaseSqlite>(filePath);
}

void TestDatabase::fillItems()
{
    // QVERIFY returns only from this function on failure; the calling test goes on, though it is
    // already marked as failed.
    for (int x = 1; x <= kRows; ++x)
        QVERIFY(m_db->InsertObject(QStringLiteral("items"), ItemRecord(x, QStringLiteral("item %1").arg(x))));
}

bool TestDatabase::connectionIsFree() const
{
    // Built on the calling thread, before the helper starts, because the thread's id is part of
    // the name.
    const QString name = ZuSqlConnectionRegistry::ConnectionName(
        odbc() ? QStringList{QStringLiteral("S"), m_path, ZuSqlConnectionRegistry::ThreadIdText()}
               : QStringList{m_path, ZuSqlConnectionRegistry::ThreadIdText()});
    const QSharedPointer<ZuMutex> lock = ZuSqlConnectionRegistry::Lock(name);
    bool free = false;
    std::unique_ptr<QThread> other(QThread::create([&] {
        free = lock->TryLock();
        // The helper gives back what it took, so the probe leaves the lock as it found it.
        if (free)
            lock->Unlock();
    }));
    other->start();
    // wait comes first, so free is read only after the helper has ended. A timeout counts as not
    // free.
    return other->wait(10000) && free;
}

void TestDatabase::requirePages_data()
{
    QTest::addColumn<long>("pageSize");
    QTest::addColumn<long>("pageIndex");
    QTest::addColumn<QList<int>>("expected");

    // Page numbers start at 1: page 3 of 10 begins at row (3 - 1) * 10 + 1 = 21.
    QTest::newRow("third page of 10") << 10L << 3L << range(21, 10);
    QTest::newRow("last, partial page") << 10L << 4L << range(31, 5);
    QTest::newRow("page past the end") << 10L << 5L << QList<int>();
    QTest::newRow("page index 0 starts at the first row") << 10L << 0L << range(1, 10);
    QTest::newRow("page size 0 gives every row") << 0L << 0L << range(1, kRows);
    QTest::newRow("page size 0 from page 2") << 0L << 2L << range(1, kRows);
    // Row 4 294 967 300 is no row, whatever it would be cut to in 32 bits (row 4).
    QTest::newRow("page past what an int counts") << 10L << 429496731L << QList<int>();
    // Two pages of the largest long lie before page 3, and that product does not fit in a long.
    QTest::newRow("page whose row number overflows") << std::numeric_limits<long>::max() << 3L << QList<int>();
    // A negative size gives no rows, but requirePages still expects the full count of 35.
    QTest::newRow("negative page size") << -5L << 3L << QList<int>();
}

void TestDatabase::requirePages()
{
    QFETCH(long, pageSize);
    QFETCH(long, pageIndex);
    QFETCH(QList<int>, expected);
    fillItems();
    // A change of two rows just before: the count must still be that of the select.
    QVERIFY(m_db->ExecuteSql(QStringLiteral("update items set weight=1 where x<=2")));

    Rows rows;
    // The result counts all matching rows, not those of the page, so it is 35 even for an empty
    // page.
    const int count = m_db->Require(rows.handler(), newItem(), QStringLiteral("items"), QString(),
                                    QStringLiteral("x"), pageSize, pageIndex);
    QCOMPARE(count, kRows);
    // Compares order as well as content, which holds because the select sorts by x.
    QCOMPARE(rows.xs(), expected);
    for (const auto &item : rows.items)
        QCOMPARE(item->label, QStringLiteral("item %1").arg(item->x));
}

void TestDatabase::pagesCostOnePage_data()
{
    QTest::addColumn<long>("pageIndex");
    QTest::addColumn<int>("firstX");
    QTest::addColumn<int>("rows");
    QTest::newRow("first page") << 1L << 1 << 20;
    // Rows before the page: (2500 - 1) * 20 = 49980, so the first x is 49981.
    QTest::newRow("page in the middle") << 2500L << 49981 << 20;
    // 100000 rows make 5000 pages of 20, the last one holding 99981 to 100000.
    QTest::newRow("last page") << 5000L << 99981 << 20;
    QTest::newRow("page past the end") << 5001L << 0 << 0;
}

// Whatever its number, a page reads only its own rows: SQLite hands out no row before or after
// it, neither to count the rows nor to reach the page.
void TestDatabase::pagesCostOnePage()
{
    if (odbc())
        QSKIP("rows handed out are counted through SQLite's own interface");
    QFETCH(long, pageIndex);
    QFETCH(int, firstX);
    QFETCH(int, rows);
    const int total = 100000;
    const long pageSize = 20;

    // With the index SQLite can walk the rows in x order; without it, it would have to sort them
    // all before it could give a page.
    QVERIFY(m_db->ExecuteSql(QStringLiteral("create index items_x on items(x)")));
    // One recursive statement makes all 100000 rows, which is far quicker than an insert for each.
    QVERIFY(m_db->ExecuteSql(QStringLiteral(
        "with recursive n(x) as (select 1 union all select x + 1 from n where x < %1) "
        "insert into items (id, x, label, weight) select 'id' || x, x, 'item ' || x, x / 4.0 from n").arg(total)));
    // SQLite does not look up zu_seen when the view is created, only when it is queried, so the
    // function may be registered afterwards.
    QVERIFY(m_db->ExecuteSql(QStringLiteral(
        "create view counted_items as select id, x, zu_seen(label) as label, weight from items")));
    RowsHandedOut handedOut;
    // Comes after the statements above, because the connection they use must already exist under
    // this name.
    QVERIFY(handedOut.install(ZuSqlConnectionRegistry::ConnectionName({m_path, ZuSqlConnectionRegistry::ThreadIdText()})));

    Rows page;
    // The condition x>0 holds for every row, so the total stays 100000 while a bound value takes
    // part in the select.
    QCOMPARE(m_db->Require(page.handler(), newItem(), QStringLiteral("counted_items"), QStringLiteral("x>?"),
                           QStringLiteral("x"), pageSize, pageIndex, bindValues({0})),
             total);
    QCOMPARE(page.xs(), range(firstX, rows));
    // One row more than the page is allowed. For the page past the end that means one at most.
    QVERIFY2(handedOut.take() <= rows + 1, "rows outside the page were read");
}

void TestDatabase::boundValuesStayValues()
{
    fillItems();
    // Quotes, a semicolon and comment marks would end the literal and run the drop if the value
    // were pasted into the statement.
    const QString hostile = QStringLiteral("O'Brien\"; drop table items; -- 名字 %s");

    Rows rows;
    QCOMPARE(m_db->Require(rows.handler(), newItem(), QStringLiteral("items"), QStringLiteral("label=?"),
                           QString(), 0, 0, bindValues({hostile})),
             0);
    QVERIFY(rows.items.empty());

    const ItemRecord inserted(99, hostile, 1.5);
    QVERIFY(m_db->InsertObject(QStringLiteral("items"), inserted));
    QCOMPARE(m_db->Require(rows.handler(), newItem(), QStringLiteral("items"), QStringLiteral("label=?"),
                           QString(), 0, 0, bindValues({hostile})),
             1);
    QCOMPARE(int(rows.items.size()), 1);
    // An empty list of differences means the text came back character for character.
    QVERIFY(rows.items.front()->DiffrentFields(inserted).isEmpty());
    // 36 rows show that the table was not dropped and nothing else was added or lost.
    QCOMPARE(m_db->Require(rows.handler(), newItem(), QStringLiteral("items"), QString(), QString(), 0, 0),
             kRows + 1);
}

void TestDatabase::floatingNumbersKeepEveryDigit_data()
{
    QTest::addColumn<double>("d");
    QTest::addColumn<float>("f");
    // In six digits this would be 12345.7.
    QTest::newRow("price") << 12345.678 << 12345.678f;
    // The sum is 0.30000000000000004 as a double, and six digits would turn it into 0.3.
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << 0.1f;
    // 16777215 is 2^24 - 1, which a float holds exactly; six digits would give 16777200.
    QTest::newRow("large") << 123456789.125 << 16777215.0f;
    QTest::newRow("small") << -1.25e-300 << 1.5e-30f;
}

// Inserted and updated values reach the database whole, not in the six digits of their text form.
void TestDatabase::floatingNumbersKeepEveryDigit()
{
    QFETCH(double, d);
    QFETCH(float, f);
    // Only d and f are declared real. The other columns have no type, so SQLite does not convert
    // their values to a column type.
    QVERIFY(m_db->ExecuteSql(QStringLiteral("create table alltypes (l, i, s, dt, id, d real, f real, sh, b, bytes)")));
    AllTypesTable record;
    record.d = d;
    record.f = f;
    // Reads the columns with a plain query, past the record's own conversion, so a fault in
    // writing can be told from one in reading. Without a row it gives zeros, which match no data
    // row.
    const auto stored = [this, &record] {
        QPair<double, double> values(0, 0);
        m_db->ExecuteSql(QStringLiteral("select d, f from alltypes where id=?"), bindValues({record.id.toString()}),
                         [&values](QSqlQuery &query) {
                             if (query.next())
                                 values = {query.value(0).toDouble(), query.value(1).toDouble()};
                         });
        return values;
    };
    const auto readBack = [this, &record] {
        std::vector<std::unique_ptr<ZuFieldsObject>> rows;
        m_db->Require([&rows](ZuFieldsObject *r) { rows.emplace_back(r); }, [] { return new AllTypesRecord; },
                      QStringLiteral("alltypes"), QStringLiteral("id=?"), QString(), 0, 0,
                      bindValues({record.id.toString()}));
        // Anything but exactly one row gives a default record with d and f at 0, so the comparison
        // fails instead of reading an absent row.
        return rows.size() == 1 ? *static_cast<AllTypesRecord *>(rows.front().get()) : AllTypesRecord();
    };

    QVERIFY(m_db->InsertObject(QStringLiteral("alltypes"), record));
    QCOMPARE(stored().first, d);
    // The column stores a double, so the value is narrowed to float before comparing.
    QCOMPARE(float(stored().second), f);
    QCOMPARE(readBack().d, d);
    QCOMPARE(readBack().f, f);

    // Copied from record to keep the same id; a newly built AllTypesTable would get another one,
    // and the id would count as changed too.
    AllTypesTable changed = record;
    changed.d = d + 1000.25;
    changed.f = f + 1000.25f;
    QVERIFY(m_db->UpdateObject(QStringLiteral("alltypes"), record, changed, bindValues({record.id.toString()})));
    QCOMPARE(stored().first, d + 1000.25);
    QCOMPARE(float(stored().second), f + 1000.25f);
    QCOMPARE(readBack().d, d + 1000.25);
    QCOMPARE(readBack().f, f + 1000.25f);
}

void TestDatabase::requireOne()
{
    fillItems();
    // Wraps the returned pointer so the record is deleted, and a null result stands for no match.
    const auto first = [this](const QString &where, const QVariantList &values) {
        return std::unique_ptr<ZuFieldsObject>(m_db->RequireOne(newItem(), QStringLiteral("items"), where,
                                                                QStringLiteral("x desc"), bindValues(values)));
    };
    if (odbc()) {
        // The SQL Server form "select top 1" reaches the driver, which here is SQLite's.
        QVERIFY_EXCEPTION_THROWN(first(QStringLiteral("x<?"), {10}), ZuDBException);
        return;
    }
    // Of x 1 to 9 the descending order puts 9 first, so this also shows that the order is applied.
    const auto found = first(QStringLiteral("x<?"), {10});
    QVERIFY(found);
    QCOMPARE(static_cast<ItemRecord *>(found.get())->x, 9);
    // No x is above 35, so the result must be null and no exception is expected.
    QVERIFY(!first(QStringLiteral("x>?"), {kRows}));
}

void TestDatabase::allTypesRoundTrip()
{
    QVERIFY(m_db->ExecuteSql(QStringLiteral("create table alltypes (l, i, s, dt, id, d, f, sh, b, bytes)")));
    const AllTypesTable written;
    QVERIFY(m_db->InsertObject(QStringLiteral("alltypes"), written));

    std::vector<std::unique_ptr<ZuFieldsObject>> rows;
    // Page 1 of size 1, so the paged form of the select has to carry all the types as well.
    QCOMPARE(m_db->Require([&rows](ZuFieldsObject *r) { rows.emplace_back(r); },
                           [] { return new AllTypesRecord; }, QStringLiteral("alltypes"),
                           QStringLiteral("id=?"), QString(), 1, 1, bindValues({written.id.toString()})),
             1);
    QCOMPARE(int(rows.size()), 1);
    QVERIFY(rows.front()->DiffrentFields(written).isEmpty());
}

void TestDatabase::updateSetsOnlyChangedFields()
{
    // Keeps weight 1.0 while the table gets 9.5. Both before and after hold the old value, so
    // weight does not count as changed.
    const ItemRecord before(1, QStringLiteral("old"), 1.0);
    QVERIFY(m_db->InsertObject(QStringLiteral("items"), before));
    // Changed meanwhile by someone else; the update below must leave it alone.
    QVERIFY(m_db->ExecuteSql(QStringLiteral("update items set weight=9.5")));

    // Counts the calls of the key binder, which shows from outside whether an update was run.
    int keyBinds = 0;
    const ZuIDatabase::Binder keyBinder = [&](QSqlQuery &query) {
        ++keyBinds;
        query.addBindValue(before.id.toString());
    };
    ItemRecord after = before;
    QVERIFY(m_db->UpdateObject(QStringLiteral("items"), before, after, keyBinder));
    QCOMPARE(keyBinds, 0); // nothing changed: no statement

    after.x = 2;
    after.label = QStringLiteral("新 'label'");
    // Changed fields stand in the order of LoopFields and the key comes last, so the key's value
    // must be bound after the others.
    QCOMPARE(ZuSqlStatementText::Update(QStringLiteral("items"), after.DiffrentFields(before), after.GetKey()),
             QStringLiteral("update items set x=?,label=? where id=?"));
    QVERIFY(m_db->UpdateObject(QStringLiteral("items"), before, after, keyBinder));
    QCOMPARE(keyBinds, 1);

    Rows rows;
    QCOMPARE(m_db->Require(rows.handler(), newItem(), QStringLiteral("items"), QString(), QString(), 0, 0), 1);
    // The expected row combines the two fields of this update with the weight set by the other
    // one.
    after.weight = 9.5;
    QVERIFY(rows.items.front()->DiffrentFields(after).isEmpty());
}

void TestDatabase::deleteObject()
{
    fillItems();
    const ItemRecord doomed(100, QStringLiteral("doomed"));
    QVERIFY(m_db->InsertObject(QStringLiteral("items"), doomed));
    QVERIFY(m_db->DeleteObject(QStringLiteral("items"), QStringLiteral("id"), bindValues({doomed.id.toString()})));
    Rows rows;
    QCOMPARE(m_db->Require(rows.handler(), newItem(), QStringLiteral("items"), QString(), QStringLiteral("x"), 0, 0),
             kRows);
    // Checks the remaining x values too, as the count alone would not show which row was deleted.
    QCOMPARE(rows.xs(), range(1, kRows));
}

void TestDatabase::failedStatementsAreLogged_data()
{
    using Operation = Statement;
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("logStart");
    QTest::addColumn<QString>("logHolds");

    const ItemRecord item(1, QStringLiteral("x"));
    QTest::newRow("prepared statement")
        << Operation([](const ZuIDatabase &db) {
               return db.ExecuteSql(QStringLiteral("insert into nowhere values (?)"), bindValues({1}));
           })
        << QStringLiteral("数据库操作失败，sql：insert into nowhere values (?)，error：") << QStringLiteral("nowhere");
    // The error text holds printf directives and goes to the log as it is.
    QTest::newRow("plain statement")
        << Operation([](const ZuIDatabase &db) { return db.ExecuteSql(QStringLiteral("select x from \"no%s%n%d\"")); })
        << QString() << QStringLiteral("no%s%n%d");
    // The item is captured by value, because the lambda runs long after this function has
    // returned.
    QTest::newRow("insert") << Operation([item](const ZuIDatabase &db) {
        return db.InsertObject(QStringLiteral("nowhere"), item);
    }) << QStringLiteral("数据库操作失败，sql：insert into nowhere (id,x,label,weight) values (?,?,?,?)，error：")
                            << QStringLiteral("nowhere");
    QTest::newRow("update") << Operation([item](const ZuIDatabase &db) {
        ItemRecord after = item;
        // A real change is needed, since an update without differences sends no statement and
        // could not fail.
        after.x = 2;
        return db.UpdateObject(QStringLiteral("nowhere"), item, after, bindValues({item.id.toString()}));
    }) << QStringLiteral("数据库操作失败，sql：update nowhere set x=? where id=?，error：")
                            << QStringLiteral("nowhere");
    QTest::newRow("delete") << Operation([](const ZuIDatabase &db) {
        return db.DeleteObject(QStringLiteral("nowhere"), QStringLiteral("id"), bindValues({1}));
    }) << QStringLiteral("数据库操作失败，sql：delete from nowhere where id=?，error：")
                            << QStringLiteral("nowhere");
}

void TestDatabase::failedStatementsAreLogged()
{
    using Operation = Statement;
    QFETCH(Operation, operation);
    QFETCH(QString, logStart);
    QFETCH(QString, logHolds);

    // Started just before the operation, so the single error expected below can only be its own.
    zutest::ZuTestLogCapture log;
    // A failed statement is reported by false and a log entry, unlike a failed query, which
    // throws.
    QVERIFY(!operation(*m_db));
    const QList<QString> errors = log.messages(zulog::KindError);
    QCOMPARE(errors.size(), 1);
    // An empty logStart matches every text, so the plain statement is judged by logHolds alone.
    QVERIFY2(errors.first().startsWith(logStart), qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(logHolds), qPrintable(errors.first()));
}

void TestDatabase::failedQueriesThrow_data()
{
    using Operation = Query;
    QTest::addColumn<Operation>("operation");

    QTest::newRow("Require") << Operation([](const ZuIDatabase &db) {
        Rows rows;
        db.Require(rows.handler(), newItem(), QStringLiteral("nowhere"), QString(), QString(), 0, 0);
    });
    QTest::newRow("Require with a binder") << Operation([](const ZuIDatabase &db) {
        Rows rows;
        // The table exists here and only the column does not, so the failure comes from the
        // condition.
        db.Require(rows.handler(), newItem(), QStringLiteral("items"), QStringLiteral("nocolumn=?"), QString(), 0,
                   0, bindValues({1}));
    });
    QTest::newRow("RequireOne") << Operation([](const ZuIDatabase &db) {
        // The caller owns the result. The delete takes effect only if no exception comes, and then
        // nothing leaks.
        delete db.RequireOne(newItem(), QStringLiteral("nowhere"), QString(), QString());
    });
}

void TestDatabase::failedQueriesThrow()
{
    using Operation = Query;
    QFETCH(Operation, operation);
    try {
        operation(*m_db);
        QFAIL("no exception");
    } catch (const ZuDBException &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("查询失败")), qPrintable(e.message()));
        // The prefix is four characters long, so a greater size means more text after it.
        QVERIFY2(e.message().size() > 4, "the driver's text follows");
    }
    // The exception must not leave the lock taken, or other users of the connection would wait.
    QVERIFY(connectionIsFree());
}

void TestDatabase::failedOpenThrows()
{
    // SQLite creates a file that is absent but not its folder, so opening this path fails.
    const QString missing = m_dir->filePath(QStringLiteral("no folder/test.db"));
    std::vector<std::unique_ptr<ZuIDatabase>> databases;
    databases.push_back(makeDatabase(missing));
    if (odbc() && m_odbcConfig.HasAccess())
        databases.push_back(std::make_unique<ZuDatabaseMdb>(missing)); // through the Access driver
    // A plain statement, an insert and a query, so the failure is met on each of these ways to the
    // connection.
    const std::vector<std::function<void(const ZuIDatabase &)>> operations = {
        [](const ZuIDatabase &db) { db.ExecuteSql(QStringLiteral("select 1")); },
        [](const ZuIDatabase &db) { db.InsertObject(QStringLiteral("items"), ItemRecord()); },
        [](const ZuIDatabase &db) {
            // The handler owns what it gets, so it deletes the record even though none is
            // expected.
            db.Require([](ZuFieldsObject *r) { delete r; }, newItem(), QStringLiteral("items"), QString(),
                       QString(), 0, 0);
        },
    };
    for (const auto &db : databases) {
        // Repeated on the same object: each new attempt must report the failure again, not go on
        // with a half-open connection.
        for (const auto &operation : operations) {
            try {
                operation(*db);
                QFAIL("no exception");
            } catch (const ZuDBException &e) {
                QVERIFY2(e.message().startsWith(QStringLiteral("打开数据库失败，错误：")), qPrintable(e.message()));
            }
        }
    }
}

void TestDatabase::emptyKeyBinderThrowsAndFreesTheConnection()
{
    const ItemRecord before(1, QStringLiteral("a"));
    QVERIFY(m_db->InsertObject(QStringLiteral("items"), before));
    ItemRecord after = before;
    // Without a change no statement is built, and the empty binder would not be called.
    after.x = 5;
    // Calling an empty std::function throws std::bad_function_call, here in the middle of the
    // update.
    QVERIFY_EXCEPTION_THROWN(m_db->UpdateObject(QStringLiteral("items"), before, after, ZuIDatabase::Binder()),
                             std::bad_function_call);

    QVERIFY(connectionIsFree());
    // The same update with a working binder must succeed, so the connection is still usable and
    // not merely unlocked.
    QVERIFY(m_db->UpdateObject(QStringLiteral("items"), before, after, bindValues({before.id.toString()})));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
