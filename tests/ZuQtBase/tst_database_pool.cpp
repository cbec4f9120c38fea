// Connections of the database layer: their names, the pool that thins them out, connections in
// use, reused thread ids, two objects over one database, and many threads at once.
#include "DatabaseTestRecords.h"
#include "ZuDBException.h"
#include "ZuDatabaseMdb.h"
#include "ZuDatabaseSqlite.h"
#include "ZuDatabaseSqlserver.h"
#include "ZuMutex.h"
#include "ZuSqlConnectionRegistry.h"
#include "ZuTestLogCapture.h"
#include "ZuTestWarningCapture.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace zuqtbase;

namespace {

// A thread that stays alive and runs the functions handed to it while the caller waits, so that
// threads keep their ids (and their connections) for as long as a test needs them.
class ThreadRunner
{
public:
    ThreadRunner()
    {
        // The default run() of QThread starts an event loop, which calls handed to m_context need.
        // A call queued before the loop is up waits in the queue.
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    ~ThreadRunner()
    {
        // quit() ends the loop and wait() joins the thread. Both must come before the members go,
        // because Qt aborts when a QThread is destroyed while it still runs.
        m_thread.quit();
        m_thread.wait();
    }
    void run(const std::function<void()> &fn)
    {
        // Blocks until fn has returned on the runner's thread, so fn may capture the caller's
        // locals by reference. Called from the runner's own thread it would deadlock.
        QMetaObject::invokeMethod(&m_context, fn, Qt::BlockingQueuedConnection);
    }
    QString id()
    {
        QString result;
        run([&result] { result = ZuSqlConnectionRegistry::ThreadIdText(); });
        return result;
    }

private:
    QThread m_thread;
    // Declared after m_thread and therefore destroyed before it, when the destructor body has
    // already ended the thread this object lives in.
    QObject m_context;
};

// Opens the protected parts of the back ends to the test.
template <typename Base>
class Open : public Base
{
public:
    using Base::Base;
    using Base::_getId;
    using Base::_findKey;

    // Driver, database name, connection name and single-row select of the back end.
    QStringList Describe() const
    {
        // The order of these four texts is the order of the expected lists in backEndNames_data.
        // The base class depends on the template parameter, hence the this->.
        return {this->_getType(), this->_getDbn(), this->_getId(),
                this->_selectOneText(QStringLiteral("x,label"), QStringLiteral("t"), QStringLiteral("x=?"),
                                     QStringLiteral("x"))};
    }
};
using OpenSqlite = Open<ZuDatabaseSqlite>;

// Checks every connection the pool hands out: it must be the calling thread's own, and no driver
// may be held by two threads at the same time.
class CheckedSqlite : public ZuDatabaseSqlite
{
public:
    using ZuDatabaseSqlite::ZuDatabaseSqlite;
    ~CheckedSqlite() override = default;

    // Meant to be read once the workers have ended. A thread still at work could raise the count
    // afterwards.
    int Violations() const { return m_violations; }
    int Handed() const { return m_handed; }

protected:
    Connection _getDatabase() const override
    {
        // The base class picks the connection and its lock; this override only inspects the result
        // and wraps the lock. Overriding here puts the check in the path of the statements that
        // the inherited methods run.
        Connection connection = ZuDatabaseSqlite::_getDatabase();
        QSqlDriver *driver = connection.database.driver();
        QThread *self = QThread::currentThread();
        // The two conditions catch different errors. A connection left by a finished thread whose
        // id was given out again has the right name, but its driver still belongs to the old
        // thread.
        if (connection.database.connectionName() != _getId() || driver->thread() != self)
            ++m_violations;
        {
            // The block ends before the connection is handed out, so m_mutex guards the table
            // alone and is not held while a statement runs.
            QMutexLocker locker(&m_mutex);
            Use &use = m_uses[driver];
            // A positive count with the same thread is allowed: a statement run inside a row
            // handler uses the connection its thread already holds.
            if (use.count > 0 && use.thread != self)
                ++m_violations;
            use.thread = self;
            ++use.count;
        }
        ++m_handed;
        // Count the use as ended when the caller lets go, just before the lock is given back.
        const QSharedPointer<ZuMutex> held = connection.hold;
        // The new pointer owns nothing itself: its deleter ignores the mutex it is given and holds
        // a copy of the original pointer instead. The last release first runs the body below, then
        // destroys the deleter and with it that copy. The deleter also uses this, so the object
        // must outlive the connections it hands out.
        connection.hold = QSharedPointer<ZuMutex>(held.data(), [this, driver, held](ZuMutex *) {
            QMutexLocker locker(&m_mutex);
            // The entry goes at zero because a later driver may be allocated at the same address
            // and must not inherit an old thread.
            if (--m_uses[driver].count == 0)
                m_uses.remove(driver);
        });
        return connection;
    }

private:
    // The thread that last took a driver, and how many of its uses, nested ones included, have not
    // ended. The defaults matter because operator[] creates missing entries.
    struct Use
    {
        QThread *thread = nullptr;
        int count = 0;
    };
    mutable QMutex m_mutex;
    mutable QHash<QSqlDriver *, Use> m_uses;
    mutable std::atomic<int> m_violations{0};
    mutable std::atomic<int> m_handed{0};
};

// Qt's warnings of a connection used in the wrong thread or removed while in use.
QStringList sqlWarnings(const zutest::ZuTestWarningCapture &capture)
{
    // Picks by Qt's own prefix, so that other warnings, such as those of the workers in
    // manyThreadsOnOneFile, do not count here.
    return capture.matching(QStringLiteral("QSqlDatabasePrivate"));
}

} // namespace

// QtTest runs init() before and cleanup() after each data row, so rows never share a database
// file. A slot ending in _data fills the table for the test of the same name.
class TestDatabasePool : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void backEndNames_data();
    void backEndNames();
    void credentialsOnlyWhenGiven_data();
    void credentialsOnlyWhenGiven();
    void fullPoolRemovesOldestHalf_data();
    void fullPoolRemovesOldestHalf();
    void connectionInUseIsNeverRemoved_data();
    void connectionInUseIsNeverRemoved();
    void reusedThreadIdGetsItsOwnConnection();
    void secondObjectOverTheSameDatabase();
    void busyFileIsWaitedFor();
    void manyThreadsOnOneFile_data();
    void manyThreadsOnOneFile();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestDatabasePool::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("pool.db"));
    // This object ends with init(), and its connection with it, so a test begins with a pool of
    // its own and a file that holds only the empty table.
    ZuDatabaseSqlite setup(m_path);
    QVERIFY(setup.ExecuteSql(QString::fromLatin1(kItemsTable)));
}

void TestDatabasePool::cleanup()
{
    // The objects local to a test are gone by now, so their connections are closed before the
    // directory with the file is deleted.
    m_dir.reset();
}

void TestDatabasePool::backEndNames_data()
{
    QTest::addColumn<QStringList>("described");
    QTest::addColumn<QStringList>("expected");

    // Describe() is evaluated while the rows are built, on this same thread, so its id is the one
    // that ends the expected connection names.
    const QString thread = ZuSqlConnectionRegistry::ThreadIdText();
    QCOMPARE(thread, QString::number(long(QThread::currentThreadId())));
    QTest::newRow("SQL Server")
        << Open<ZuDatabaseSqlserver>(QStringLiteral("S"), QStringLiteral("D")).Describe()
        << QStringList{QStringLiteral("QODBC"), QStringLiteral("DRIVER={SQL SERVER};SERVER=S;DATABASE=D"),
                       QStringLiteral("S|D|") + thread,
                       QStringLiteral("select top 1 x,label from t where x=? order by x")};
    // Guards against filling the texts with chained QString::arg calls. With
    // "SERVER=%1;DATABASE=%2" the first call would give "SERVER=host%2;DATABASE=%2", and the
    // second would then replace both markers, leaving "SERVER=hostdb%1".
    QTest::newRow("SQL Server, placeholders in the texts")
        << Open<ZuDatabaseSqlserver>(QStringLiteral("host%2"), QStringLiteral("db%1")).Describe()
        << QStringList{QStringLiteral("QODBC"), QStringLiteral("DRIVER={SQL SERVER};SERVER=host%2;DATABASE=db%1"),
                       QStringLiteral("host%2|db%1|") + thread,
                       QStringLiteral("select top 1 x,label from t where x=? order by x")};
    // A blank and non-ASCII characters in the path must reach both the driver text and the
    // connection name unchanged and without quotes.
    QTest::newRow("Access") << Open<ZuDatabaseMdb>(QStringLiteral("/data/文件 1.mdb")).Describe()
                            << QStringList{QStringLiteral("QODBC"),
                                           QStringLiteral("DRIVER={Microsoft Access Driver (*.mdb)};FIL={MS "
                                                          "Access};DBQ=/data/文件 1.mdb"),
                                           QStringLiteral("/data/文件 1.mdb|") + thread,
                                           QStringLiteral("select top 1 x,label from t where x=? order by x")};
    // The database name is the bare path here, and the single row is asked for with a trailing
    // "limit 1" instead of "top 1".
    QTest::newRow("SQLite") << Open<ZuDatabaseSqlite>(QStringLiteral("/data/a.db")).Describe()
                            << QStringList{QStringLiteral("QSQLITE"), QStringLiteral("/data/a.db"),
                                           QStringLiteral("/data/a.db|") + thread,
                                           QStringLiteral("select x,label from t where x=? order by x limit 1")};
}

void TestDatabasePool::backEndNames()
{
    QFETCH(QStringList, described);
    QFETCH(QStringList, expected);
    QCOMPARE(described, expected);
}

void TestDatabasePool::credentialsOnlyWhenGiven_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("neither") << QString() << QString();
    QTest::newRow("both") << QStringLiteral("farm") << QStringLiteral("secret");
    QTest::newRow("user only") << QStringLiteral("farm") << QString();
}

void TestDatabasePool::credentialsOnlyWhenGiven()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    OpenSqlite db(m_path, user, password);
    QVERIFY(db.ExecuteSql(QStringLiteral("select 1")));
    // The false asks only for the existing connection without opening it. The copy is declared
    // after db and so released first; Qt would otherwise warn that a connection being removed is
    // still in use.
    const QSqlDatabase connection = QSqlDatabase::database(db._getId(), false);
    // QString compares null and empty as equal, so the rows without a value accept either.
    QCOMPARE(connection.userName(), user);
    QCOMPARE(connection.password(), password);
}

void TestDatabasePool::fullPoolRemovesOldestHalf_data()
{
    QTest::addColumn<int>("maxConnections");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("removed");      // as logged
    QTest::addColumn<int>("firstKept");    // the oldest thread whose connection stays

    // Half of the limit is rounded up: 20 gives 10, 3 gives 2 and 1 gives 1. Threads count from 0,
    // so removing 10 leaves thread 10 as the oldest one kept.
    QTest::newRow("20: the 21st removes 10") << 20 << 21 << 10 << 10;
    QTest::newRow("3: the 4th removes 2") << 3 << 4 << 2 << 2;
    QTest::newRow("1: the 2nd removes 1") << 1 << 2 << 1 << 1;
    // Half of 0 is logged as 0, yet the first thread's connection must be gone once the second
    // thread has connected.
    QTest::newRow("0: every new one removes all") << 0 << 2 << 0 << 1;
}

void TestDatabasePool::fullPoolRemovesOldestHalf()
{
    QFETCH(int, maxConnections);
    QFETCH(int, threads);
    QFETCH(int, removed);
    QFETCH(int, firstKept);

    OpenSqlite db(m_path, QString(), QString(), maxConnections);
    // The runners stay alive through the test, so no thread id is given out twice and the index i
    // equals the age of a connection. Declared after db, they also end before db does.
    std::vector<std::unique_ptr<ThreadRunner>> runners;
    QStringList names;
    zutest::ZuTestLogCapture log;
    for (int i = 0; i < threads; ++i) {
        runners.push_back(std::make_unique<ThreadRunner>());
        bool ok = false;
        // The name is read on the runner, because _getId() depends on the calling thread.
        // Appending to names needs no lock, since run() blocks until the function is done.
        runners.back()->run([&] {
            ok = db.ExecuteSql(QStringLiteral("insert into items (x) values (?)"), bindValues({i}));
            names.append(db._getId());
        });
        QVERIFY(ok);
    }

    // Only the last two messages are compared, as earlier connections may have thinned out the
    // pool too, for example with a limit of 0. They say that the pool is full and how many
    // connections are being removed, then that the removal is finished.
    const QList<QString> info = log.messages(zulog::KindInfo);
    QVERIFY(info.size() >= 2);
    QCOMPARE(info.at(info.size() - 2), QStringLiteral("数据库连接池满，开始清除%1个连接").arg(removed));
    QCOMPARE(info.last(), QStringLiteral("数据库连接池清除完毕"));
    for (int i = 0; i < threads; ++i) {
        // Qt's list of connections and the object's own pool must agree. With a limit of 3, names
        // 0 and 1 are gone from both, and 2 and 3 are in both.
        QCOMPARE(QSqlDatabase::contains(names.at(i)), i >= firstKept);
        QCOMPARE(bool(db._findKey(names.at(i)).lock), i >= firstKept);
    }

    // A thread whose connection went gets a new one on its next call.
    bool ok = false;
    // The same runner has the same thread id, so the new connection takes the old name again,
    // which the check below relies on.
    runners.front()->run([&] { ok = db.ExecuteSql(QStringLiteral("select 1")); });
    QVERIFY(ok);
    QVERIFY(QSqlDatabase::contains(names.front()));
}

void TestDatabasePool::connectionInUseIsNeverRemoved_data()
{
    QTest::addColumn<bool>("otherObject");
    QTest::newRow("full pool of the object in use") << false;
    QTest::newRow("full pool of another object over the same file") << true;
}

void TestDatabasePool::connectionInUseIsNeverRemoved()
{
    QFETCH(bool, otherObject);
    {
        // Several rows are needed so that the holder's query is still unfinished when it stops at
        // the first one. The block removes the filler's connection before the captures start.
        ZuDatabaseSqlite filler(m_path);
        for (int x = 1; x <= 20; ++x)
            QVERIFY(filler.InsertObject(QStringLiteral("items"), ItemRecord(x, QStringLiteral("row"))));
    }
    zutest::ZuTestWarningCapture warnings;
    zutest::ZuTestLogCapture log;
    // With a limit of 1, the second thread to connect already finds the pool full.
    OpenSqlite user(m_path, QString(), QString(), 1);
    OpenSqlite other(m_path, QString(), QString(), 1);
    OpenSqlite &evictor = otherObject ? other : user;

    // The holder's connection is the oldest in the evictor's pool, and busy inside a row handler.
    QSemaphore insideHandler, mayGoOn;
    int count = 0, rows = 0;
    bool nestedOk = false;
    std::unique_ptr<QThread> holder(QThread::create([&] {
        // Puts the holder's connection into the evictor's pool first. When the evictor is the
        // other object, both then have the same connection in their pools, and the evictor must
        // notice that it is busy through user.
        evictor.ExecuteSql(QStringLiteral("select 1"));
        count = user.Require(
            [&](ZuFieldsObject *record) {
                delete record;
                if (rows++ == 0) {
                    // The first semaphore reports that the query is under way, the second keeps
                    // the handler, and so the connection, busy until the newcomer has finished.
                    insideHandler.release();
                    mayGoOn.acquire();
                    // A nested statement of the same thread runs on the connection it holds.
                    nestedOk = user.ExecuteSql(QStringLiteral("update items set weight=1 where x=?"), bindValues({1}));
                }
            },
            newItem(), QStringLiteral("items"), QString(), QStringLiteral("x"), 0, 0);
    }));
    holder->start();
    QVERIFY(insideHandler.tryAcquire(1, 10000));

    // A new thread fills the evictor's pool: thinning it out must skip the busy connection and
    // must not wait for it.
    bool evictorOk = false;
    std::unique_ptr<QThread> newcomer(QThread::create([&] { evictorOk = evictor.ExecuteSql(QStringLiteral("select 1")); }));
    newcomer->start();
    // The holder cannot go on before mayGoOn is released further down, so an evictor that waited
    // for the busy connection would run into this timeout.
    QVERIFY(newcomer->wait(10000));
    QVERIFY(evictorOk);
    // The message gives the number the pool sets out to remove. It reads 1 even though the only
    // candidate is in use and stays.
    QVERIFY(log.messages(zulog::KindInfo).contains(QStringLiteral("数据库连接池满，开始清除1个连接")));

    mayGoOn.release();
    QVERIFY(holder->wait(10000));
    // The interrupted query must still deliver its 20 rows after the attempted removal and after
    // the nested update on the same connection.
    QCOMPARE(count, 20);
    QCOMPARE(rows, 20);
    QVERIFY(nestedOk);
    QVERIFY2(sqlWarnings(warnings).isEmpty(), qPrintable(sqlWarnings(warnings).join(QLatin1Char('\n'))));
}

void TestDatabasePool::reusedThreadIdGetsItsOwnConnection()
{
    zutest::ZuTestWarningCapture warnings;
    ZuDatabaseSqlite db(m_path);
    bool reused = false;
    // The system may give a finished thread's id to the next thread but need not, so the pair is
    // repeated until both ids match, at most 20 times.
    for (int attempt = 0; attempt < 20 && !reused; ++attempt) {
        QString firstId, secondId;
        bool ok = false;
        int seen = -1;
        std::thread([&] {
            firstId = ZuSqlConnectionRegistry::ThreadIdText();
            db.InsertObject(QStringLiteral("items"), ItemRecord(attempt, QStringLiteral("first")));
        }).join();
        // Started only after the first thread was joined, since an id can be reused only then. On
        // a match the connection name is the same as before, while the connection behind it
        // belongs to a thread that is gone.
        std::thread([&] {
            secondId = ZuSqlConnectionRegistry::ThreadIdText();
            ok = db.InsertObject(QStringLiteral("items"), ItemRecord(100 + attempt, QStringLiteral("second")));
            seen = db.Require([](ZuFieldsObject *r) { delete r; }, newItem(), QStringLiteral("items"),
                              QString(), QString(), 0, 0);
        }).join();
        QVERIFY(ok);
        // The file is kept between attempts and each adds two rows: 2 after attempt 0, 4 after
        // attempt 1. This also shows that the first thread's insert, whose result is not checked,
        // went through.
        QCOMPARE(seen, 2 * (attempt + 1));
        reused = firstId == secondId;
    }
    // Without a reused id the case under test never arose, so the result is a skip and not a pass.
    if (!reused)
        QSKIP("the system gave every new thread a new id");
    QVERIFY2(sqlWarnings(warnings).isEmpty(), qPrintable(sqlWarnings(warnings).join(QLatin1Char('\n'))));
}

void TestDatabasePool::secondObjectOverTheSameDatabase()
{
    zutest::ZuTestWarningCapture warnings;
    auto first = std::make_unique<OpenSqlite>(m_path);
    OpenSqlite second(m_path);
    QVERIFY(first->InsertObject(QStringLiteral("items"), ItemRecord(1, QStringLiteral("a"))));
    // Qt's connection exists already; the second object takes it into its own pool.
    QVERIFY(second.InsertObject(QStringLiteral("items"), ItemRecord(2, QStringLiteral("b"))));
    // Both pools must hold the very same lock. That is how one object can tell that a connection
    // is in use through the other.
    QCOMPARE(second._findKey(second._getId()).lock, first->_findKey(first->_getId()).lock);

    // A database of another kind whose connection name comes out the same is refused, and
    // leaves the connection alone.
    Open<ZuDatabaseMdb> access(m_path);
    try {
        access.ExecuteSql(QStringLiteral("select 1"));
        QFAIL("no exception");
    } catch (const ZuDBException &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("打开数据库失败，错误：")), qPrintable(e.message()));
    }
    // The refused connection must not stay in the pool, or a later call would find an entry under
    // that name.
    QVERIFY(!access._findKey(access._getId()).lock);

    first.reset(); // removes the connection
    QVERIFY(!QSqlDatabase::contains(second._getId()));
    // The second object still had the removed connection in its pool, so it has to notice the loss
    // and open a new one. The two rows are the ones inserted through the two objects.
    QCOMPARE(second.Require([](ZuFieldsObject *r) { delete r; }, newItem(), QStringLiteral("items"), QString(),
                            QString(), 0, 0),
             2);
    QVERIFY2(sqlWarnings(warnings).isEmpty(), qPrintable(sqlWarnings(warnings).join(QLatin1Char('\n'))));
}

// Another connection (another program's, say) holds the file's write lock for longer than the 5 s
// Qt's SQLite driver waits by itself: the insert waits for the lock instead of failing.
void TestDatabasePool::busyFileIsWaitedFor()
{
    const QString holderName = QStringLiteral("busyFileIsWaitedFor");
    {
        // The block drops the local handle and the query, while the open connection, and with it
        // the file lock, lives on under its name in Qt's list.
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holderName);
        holder.setDatabaseName(m_path);
        QVERIFY(holder.open());
        QVERIFY(QSqlQuery(holder).exec(QStringLiteral("begin exclusive")));
    }
    // Runs on an early return from a failed check too. Declared before db and the writer, it acts
    // after both are gone.
    const auto dropHolder = qScopeGuard([&holderName] { QSqlDatabase::removeDatabase(holderName); });

    ZuDatabaseSqlite db(m_path);
    std::atomic<bool> inserted{false};
    QElapsedTimer held;
    held.start();
    std::unique_ptr<QThread> writer(QThread::create(
        [&] { inserted = db.InsertObject(QStringLiteral("items"), ItemRecord(1, QStringLiteral("waited"))); }));
    writer->start();
    // 6.5 s is past the driver's own 5 s, so an insert relying on that wait alone would have
    // failed and its thread would have ended before the next check.
    while (held.elapsed() < 6500)
        QThread::msleep(50);
    QVERIFY2(writer->isRunning(), "the insert gave up while the file was busy");

    QVERIFY(QSqlQuery(QSqlDatabase::database(holderName, false)).exec(QStringLiteral("commit")));
    QVERIFY(writer->wait(60000));
    QVERIFY(inserted);
    // Exactly one row: waiting for the lock must not insert the record twice.
    QCOMPARE(db.Require([](ZuFieldsObject *r) { delete r; }, newItem(), QStringLiteral("items"), QString(), QString(), 0, 0), 1);
}

void TestDatabasePool::manyThreadsOnOneFile_data()
{
    QTest::addColumn<int>("maxConnections");
    // 16 workers and the main thread make 17 connections, so a limit of 20 is not reached; a limit
    // of 4 keeps the pool thinning out during the run.
    QTest::newRow("pool larger than the threads") << 20;
    QTest::newRow("pool thinned out under load") << 4;
}

void TestDatabasePool::manyThreadsOnOneFile()
{
    QFETCH(int, maxConnections);
    const int threads = 16;
    const int steps = 200; // an insert and the update of that row per two steps
    {
        // Many writers on one file: readers and writers do not wait for each other in WAL mode.
        ZuDatabaseSqlite setup(m_path);
        // SQLite stores this mode in the file, so it also holds for the connections opened after
        // setup is gone.
        QVERIFY(setup.ExecuteSql(QStringLiteral("pragma journal_mode=wal")));
    }
    zutest::ZuTestWarningCapture warnings;
    zutest::ZuTestLogCapture log;
    CheckedSqlite db(m_path, QString(), QString(), maxConnections);
    std::atomic<int> failures{0};

    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop changes it while the workers run. The rest is
        // captured by reference and must outlive them.
        workers.emplace_back(QThread::create([&, t] {
            int step = 0;
            // Counts failures instead of using QVERIFY, which would only return from the lambda it
            // stands in and let the worker go on.
            const auto check = [&](bool ok, const char *what) {
                if (!ok) {
                    qWarning("worker %d, step %d: %s failed", t, step, what);
                    ++failures;
                }
            };
            try {
                ItemRecord last;
                for (; step < steps; ++step) {
                    if (step % 2 == 0) {
                        // With 200 steps, a block of 1000 per worker keeps the x values apart:
                        // worker 3 at step 4 writes 3004.
                        last = ItemRecord(t * 1000 + step, QStringLiteral("new"));
                        check(db.InsertObject(QStringLiteral("items"), last), "insert");
                    } else {
                        // The copy keeps id and x, so only label and weight differ between the two
                        // records.
                        ItemRecord after = last;
                        after.label = QStringLiteral("updated");
                        after.weight = step;
                        check(db.UpdateObject(QStringLiteral("items"), last, after, bindValues({last.id.toString()})),
                              "update");
                    }
                    // True at steps 49, 99, 149 and 199, each right after an update, so no row of
                    // this worker still has the label "new".
                    if (step % 50 == 49) {
                        int own = 0;
                        const int count = db.Require(
                            [&](ZuFieldsObject *r) {
                                std::unique_ptr<ZuFieldsObject> record(r);
                                check(static_cast<ItemRecord *>(r)->label == QLatin1String("updated"), "row");
                                ++own;
                            },
                            newItem(), QStringLiteral("items"), QStringLiteral("x>=? and x<?"), QStringLiteral("x"), 0,
                            0, bindValues({t * 1000, t * 1000 + 1000}));
                        // At step 49 the worker has inserted 25 rows, (49 + 1) / 2. The range in
                        // the query leaves out the other workers' rows.
                        check(count == (step + 1) / 2 && own == count, "select");
                        std::unique_ptr<ZuFieldsObject> one(db.RequireOne(
                            newItem(), QStringLiteral("items"), QStringLiteral("id=?"), QString(),
                            bindValues({last.id.toString()})));
                        // last is the row inserted one step earlier and just updated, so its
                        // weight is the current step. The pointer is tested first, because a query
                        // without a match may give no record.
                        check(one && static_cast<ItemRecord *>(one.get())->weight == step, "single-row select");
                    }
                }
            } catch (const std::exception &e) {
                // An exception that left the thread's function would end the whole program, so it
                // is counted as a failure here.
                qWarning("worker %d: %s", t, e.what());
                ++failures;
            }
        }));
        workers.back()->start();
    }
    for (const auto &worker : workers)
        QVERIFY(worker->wait(60000));

    QVERIFY2(failures.load() == 0, qPrintable(log.messages(zulog::KindError).join(QLatin1Char('\n'))));
    QCOMPARE(db.Violations(), 0);
    // Shows that the checks really ran. Each worker makes 200 inserts and updates plus two selects
    // at each of 4 checkpoints, so 16 * 208 = 3328 connections at least.
    QVERIFY(db.Handed() >= threads * (steps + 8));
    QVERIFY2(sqlWarnings(warnings).isEmpty(), qPrintable(sqlWarnings(warnings).join(QLatin1Char('\n'))));
    if (maxConnections < threads)
        QVERIFY(log.messages(zulog::KindInfo).contains(QStringLiteral("数据库连接池清除完毕")));

    // Every row is there once, with its update.
    QHash<int, double> weights;
    const int count = db.Require(
        [&](ZuFieldsObject *r) {
            std::unique_ptr<ZuFieldsObject> record(r);
            const auto *item = static_cast<ItemRecord *>(r);
            if (item->label == QLatin1String("updated"))
                weights.insert(item->x, item->weight);
        },
        newItem(), QStringLiteral("items"), QString(), QString(), 0, 0);
    QCOMPARE(count, threads * steps / 2);
    // The map is keyed by x and takes updated rows only, so a duplicate x or a row without its
    // update would make it smaller than the 1600 rows counted.
    QCOMPARE(weights.size(), count);
    for (int t = 0; t < threads; ++t) {
        // Rows were inserted at even steps and updated one step later: worker 2, step 6 is row
        // 2006 with weight 7. The default of -1 makes a missing row fail.
        for (int step = 0; step < steps; step += 2)
            QCOMPARE(weights.value(t * 1000 + step, -1), double(step + 1));
    }
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDatabasePool)
#include "tst_database_pool.moc"
