// What the two builds of the base library's database layer do differently, one table per
// behaviour with the main build's and the updater build's outcome side by side. The same source
// is built against ZuQtBase and against ZuUpdate_QtBase; each row checks the outcome of its build.
#include "DatabaseTestRecords.h"
#include "ZuDatabaseSqlite.h"
#include "ZuSqlConnectionRegistry.h"
#include "ZuTestBuild.h"
#include "ZuTestLogCapture.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace zuqtbase;
using zutest::ThisBuild;

namespace {

class OpenSqlite : public ZuDatabaseSqlite
{
public:
    using ZuDatabaseSqlite::ZuDatabaseSqlite;
    using ZuDatabaseSqlite::_getId;
};

} // namespace

class TestDatabaseBuilds : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void connectionNames_data();
    void connectionNames();
    void connectionPerThread();
    void requireAnswer();
    void failedStatementLog();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestDatabaseBuilds::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("builds.db"));
    OpenSqlite db(m_path);
    QVERIFY(db.ExecuteSql(QString::fromLatin1(kItemsTable)));
    for (int x = 1; x <= 3; ++x)
        QVERIFY(db.InsertObject(QStringLiteral("items"), ItemRecord(x, QStringLiteral("row"))));
}

// Both builds join the parts of a name so that different parts never give one name.
void TestDatabaseBuilds::connectionNames_data()
{
    QTest::addColumn<QStringList>("one");
    QTest::addColumn<QStringList>("other");

    QTest::newRow("path and thread id") << QStringList{"db1", "23"} << QStringList{"db12", "3"};
    QTest::newRow("server and database") << QStringList{"s", "db", "7"} << QStringList{"sd", "b", "7"};
    QTest::newRow("a separator in a part") << QStringList{"a|b", "", "1"} << QStringList{"a", "b|", "1"};
    QTest::newRow("an escape in a part") << QStringList{"a\\", "|b", "1"} << QStringList{"a\\|", "b", "1"};
}

void TestDatabaseBuilds::connectionNames()
{
    QFETCH(QStringList, one);
    QFETCH(QStringList, other);
    QVERIFY(ZuSqlConnectionRegistry::ConnectionName(one) != ZuSqlConnectionRegistry::ConnectionName(other));

    const OpenSqlite db(m_path);
    QCOMPARE(db._getId(), ZuSqlConnectionRegistry::ConnectionName({m_path, ZuSqlConnectionRegistry::ThreadIdText()}));
}

// Each thread works on its own connection in both builds. When the object goes, the main build
// (pooled) removes every connection it made; the updater build only the destroying thread's.
void TestDatabaseBuilds::connectionPerThread()
{
    auto db = std::make_unique<OpenSqlite>(m_path);
    QVERIFY(db->ExecuteSql(QStringLiteral("select 1")));
    const QString own = db->_getId();

    QString other;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        if (db->ExecuteSql(QStringLiteral("select 1")))
            other = db->_getId();
    }));
    thread->start();
    QVERIFY(thread->wait(10000));
    QVERIFY(!other.isEmpty());
    QVERIFY(other != own);
    QVERIFY(QSqlDatabase::contains(own));
    QVERIFY(QSqlDatabase::contains(other));

    db.reset();
    QVERIFY(!QSqlDatabase::contains(own));
    QCOMPARE(QSqlDatabase::contains(other), ThisBuild(false, true));
    QSqlDatabase::removeDatabase(other);
}

// The main build answers the number of rows of the result; the updater build what the driver
// reports as the result's size (-1 for SQLite, which cannot tell). Both hand over every row.
void TestDatabaseBuilds::requireAnswer()
{
    OpenSqlite db(m_path);
    QVERIFY(db.ExecuteSql(QStringLiteral("update items set weight=1 where x<=2")));
    int rows = 0;
    const int count = db.Require(
        [&rows](ZuFieldsObject *r) {
            delete r;
            ++rows;
        },
        [] { return new ItemRecord; }, QStringLiteral("items"), QString(), QStringLiteral("x"), 0, 0);
    QCOMPARE(count, ThisBuild(3, -1));
    QCOMPARE(rows, 3);

    // Pages alike in both builds: the second of two rows, and none past what an int counts
    // (cut to 32 bits, row 4 294 967 297 would be row 1).
    const auto page = [&db](long pageSize, long pageIndex) {
        QList<int> xs;
        db.Require([&xs](ZuFieldsObject *r) {
            xs << static_cast<ItemRecord *>(r)->x;
            delete r;
        }, [] { return new ItemRecord; }, QStringLiteral("items"), QString(), QStringLiteral("x"), pageSize, pageIndex);
        return xs;
    };
    QCOMPARE(page(2, 2), QList<int>{3});
    QCOMPARE(page(1, 4294967298L), QList<int>());
}

// A failed statement is logged as a failure in both builds; the main build's line names the
// statement, the updater build's holds the driver's text alone.
void TestDatabaseBuilds::failedStatementLog()
{
    OpenSqlite db(m_path);
    zutest::ZuTestLogCapture log;
    QVERIFY(!db.ExecuteSql(QStringLiteral("insert into nowhere values (?)"),
                           [](QSqlQuery &query) { query.addBindValue(1); }));
    const QList<QString> errors = log.messages(zulog::KindError);
    QCOMPARE(errors.size(), 1);
    QVERIFY(!errors.first().isEmpty());
    QCOMPARE(errors.first().contains(QStringLiteral("insert into nowhere")), ThisBuild(true, false));
}

QTEST_GUILESS_MAIN(TestDatabaseBuilds)
#include "tst_database_builds.moc"
