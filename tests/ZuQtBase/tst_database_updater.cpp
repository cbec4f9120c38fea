// The updater build's database layer: one connection per thread and object, without a pool.
#include "DatabaseTestRecords.h"
#include "ZuDatabaseSqlite.h"
#include "ZuSqlConnectionRegistry.h"
#include "ZuTestLogCapture.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace zuqtbase;

namespace {

// The using declaration makes _getId callable from the tests, which need a connection's name to
// look it up in QSqlDatabase.
class OpenSqlite : public ZuDatabaseSqlite
{
public:
    using ZuDatabaseSqlite::ZuDatabaseSqlite;
    using ZuDatabaseSqlite::_getId;
};

} // namespace

class TestDatabaseUpdater : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void connectionPerThread();
    void requireAnswersTheDriversSize();
    void failedStatementLogsTheDriversText();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

// Qt Test calls init() before each test function, so each starts from a new database holding the
// rows x = 1, 2 and 3.
void TestDatabaseUpdater::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which deletes its folder together
    // with the old database.
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("updater.db"));
    OpenSqlite db(m_path);
    QVERIFY(db.ExecuteSql(QString::fromLatin1(kItemsTable)));
    for (int x = 1; x <= 3; ++x)
        QVERIFY(db.InsertObject(QStringLiteral("items"), ItemRecord(x, QStringLiteral("row"))));
}

void TestDatabaseUpdater::connectionPerThread()
{
    auto db = std::make_unique<OpenSqlite>(m_path);
    QVERIFY(db->ExecuteSql(QStringLiteral("select 1")));
    // _getId answers for the calling thread, hence one call here and another inside the worker.
    const QString own = db->_getId();

    QString other, otherThread;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        otherThread = ZuSqlConnectionRegistry::ThreadIdText();
        // If the statement fails, other stays empty and the comparison below reports it on the
        // main thread.
        if (db->ExecuteSql(QStringLiteral("select 1")))
            other = db->_getId();
    }));
    thread->start();
    // The strings the worker writes may be read only once it has ended.
    QVERIFY(thread->wait(10000));
    QCOMPARE(own, m_path + ZuSqlConnectionRegistry::ThreadIdText());
    QCOMPARE(other, m_path + otherThread);
    QVERIFY(other != own);
    QVERIFY(QSqlDatabase::contains(own));
    QVERIFY(QSqlDatabase::contains(other));

    // The destructor removes only the destroying thread's connection.
    db.reset();
    QVERIFY(!QSqlDatabase::contains(own));
    QVERIFY(QSqlDatabase::contains(other));
    // The object is gone, so the worker's connection has to be dropped here by name or it would
    // stay registered.
    QSqlDatabase::removeDatabase(other);
}

void TestDatabaseUpdater::requireAnswersTheDriversSize()
{
    OpenSqlite db(m_path);
    int rows = 0;
    const int count = db.Require(
        [&rows](ZuFieldsObject *r) {
            // The row callback owns the record it is handed.
            delete r;
            ++rows;
        },
        [] { return new ItemRecord; }, QStringLiteral("items"), QString(), QStringLiteral("x"), 0, 0);
    QCOMPARE(count, -1); // SQLite cannot tell the size of a result
    QCOMPARE(rows, 3);

    // Pages as in the main build: the second of two rows, and none past what an int counts
    // (cut to 32 bits, row 4 294 967 297 would be row 1).
    const auto page = [&db](long pageSize, long pageIndex) {
        QList<int> xs;
        db.Require([&xs](ZuFieldsObject *r) {
            xs << static_cast<ItemRecord *>(r)->x;
            delete r;
        }, [] { return new ItemRecord; }, QStringLiteral("items"), QString(), QStringLiteral("x"), pageSize, pageIndex);
        return xs;
    };
    // Page indexes count from 1: with two rows a page, page 1 holds x = 1 and 2, and page 2 is
    // left with x = 3.
    QCOMPARE(page(2, 2), QList<int>{3});
    // One row a page puts 4294967297 rows before this page, and the table has three.
    QCOMPARE(page(1, 4294967298L), QList<int>());

    std::unique_ptr<ZuFieldsObject> last(db.RequireOne([] { return new ItemRecord; }, QStringLiteral("items"),
                                                       QString(), QStringLiteral("x desc")));
    QVERIFY(last);
    QCOMPARE(static_cast<ItemRecord *>(last.get())->x, 3);
}

void TestDatabaseUpdater::failedStatementLogsTheDriversText()
{
    OpenSqlite db(m_path);
    zutest::ZuTestLogCapture log;
    QVERIFY(!db.ExecuteSql(QStringLiteral("insert into nowhere values (?)"),
                           [](QSqlQuery &query) { query.addBindValue(1); }));
    const QList<QString> errors = log.messages(zulog::KindError);
    QCOMPARE(errors.size(), 1);
    // The driver's text alone, without the statement.
    QVERIFY(!errors.first().isEmpty());
    // QSqlError keeps the driver's text apart from the database's, and SQLite's own message would
    // name the missing table.
    QVERIFY2(!errors.first().contains(QStringLiteral("nowhere")), qPrintable(errors.first()));
}

QTEST_GUILESS_MAIN(TestDatabaseUpdater)
#include "tst_database_updater.moc"
