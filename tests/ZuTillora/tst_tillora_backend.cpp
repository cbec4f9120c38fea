// The farm's SQL back end (ZuDBSqlserver) on one farm database file, run twice: through Qt's SQLite
// driver and through the SQLite ODBC driver registered as "SQL SERVER", the latter built from the
// back end's four connection texts exactly as a server builds it.
#include "CountingDatabase.h"
#include "FarmRecordViews.h"
#include "FarmTestData.h"
#include "RecordCountingFarmDatabase.h"
#include "ZuDatabaseSqlite.h"
#include "ZuDatabaseSqlserver.h"

#include "ZuDBSqlserver.h"
#include "ZuDBException.h"
#include "ZuDatabaseHolder.h"
#include "ZuIceSession.h"
#include "ZuTestOdbc.h"
#include "ZuWireText.h"

#include <Ice/Ice.h>

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace tillora;

using farmtest::At;
using farmtest::Keys;
using farmtest::Seconds;

// Qt Test runs the slots once for each driver row. Around each slot, init makes a new folder,
// database file and back end, and cleanup removes them, so a test may change or break the tables
// without affecting the next. Expected values come from the key lists in m_data, and m_statements
// tells how many statements the back end has run so far.
class TestTilloraBackend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void cleanup();

    void centralControls();
    void devices();
    void paging_data();
    void paging();
    void controlDevices();
    void singleRows();
    void quotedValues_data();
    void quotedValues();
    void updateDevice();
    void timeBounds_data();
    void timeBounds();
    void densityDoesNotThin();
    void operationLogs();
    void operationLogsOfUser_data();
    void operationLogsOfUser();
    void operationLogsByTimeReadOnePage();
    void insertStopsAtFirstFailure();
    void doublesStayExact();
    void statementsNotRun();
    void failingSelectThrows();
    void eightThreads();

private:
    bool Odbc() const;

    zutest::ZuTestOdbcDrivers m_odbc;
    std::unique_ptr<QTemporaryDir> m_dir;
    FarmTestData m_data;
    // Owns the counting database that m_statements reads, so m_statements may be called only while
    // this is set.
    std::unique_ptr<ZuDBSqlserver> m_db;
    // The statements of m_db.
    std::function<int()> m_statements;
};

// Data for initTestCase is global in Qt Test: each row reruns the whole set of tests, which read
// it with QFETCH_GLOBAL.
void TestTilloraBackend::initTestCase_data()
{
    zutest::ZuTestOdbcDrivers::AddDriverRows();
}

// A failure here keeps the test functions from running at all.
void TestTilloraBackend::initTestCase()
{
    QVERIFY(m_odbc.Install());
}

// Other driver values than "QODBC" take the branch of init that uses Qt's SQLite driver.
bool TestTilloraBackend::Odbc() const
{
    QFETCH_GLOBAL(QString, driver);
    return driver == QLatin1String("QODBC");
}

void TestTilloraBackend::init()
{
    QFETCH_GLOBAL(QString, driver);
    // A non-empty text is the reason why this driver cannot be used; the test is then skipped, not
    // failed.
    const QString missing = m_odbc.MissingDriver(driver);
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing));
    // A new folder for each test, because Create needs a file without tables and many tests alter
    // rows.
    m_dir = std::make_unique<QTemporaryDir>();
    QString error;
    QVERIFY2(m_data.Create(m_dir->filePath(QStringLiteral("farm.db")), &error), qPrintable(error));
    if (Odbc()) {
        auto database = std::make_unique<CountingDatabase<zuqtbase::ZuDatabaseSqlserver>>(
            QStringLiteral("farm-host"), m_data.Path(), QString(), QString());
        // Taken before the move, which leaves the unique_ptr null. The object itself lives on
        // inside m_db, so the pointer held by the lambda stays good until m_db is reset.
        const auto *counting = database.get();
        m_statements = [counting] { return counting->Statements(); };
        m_db = std::make_unique<ZuDBSqlserver>(std::move(database));
    } else {
        auto database = std::make_unique<CountingDatabase<zuqtbase::ZuDatabaseSqlite>>(m_data.Path());
        const auto *counting = database.get();
        m_statements = [counting] { return counting->Statements(); };
        m_db = std::make_unique<ZuDBSqlserver>(std::move(database));
    }
}

void TestTilloraBackend::cleanup()
{
    // The back end goes before the folder, so the file is not deleted while the back end may still
    // have it open.
    m_db.reset();
    m_dir.reset();
}

void TestTilloraBackend::centralControls()
{
    const ZuListPair<ZuCentralControl> mine = m_db->getCentralControls(m_data.ownerA.key.toString(), 0, 0);
    QCOMPARE(mine.first, 2);
    QCOMPARE(mine.second.size(), 2);
    QCOMPARE(mine.second[0]->getKeyGUID(), m_data.controlsA[0]);
    QCOMPARE(mine.second[0]->getCentralControlName(), QStringLiteral("温室 'A1'"));
    QCOMPARE(mine.second[0]->getCentralControlID(), QStringLiteral("C-'温室 'A1'"));
    QCOMPARE(mine.second[0]->getUserID(), m_data.ownerA.key);
    // The query fills the control's own columns but does not load its devices.
    QVERIFY(mine.second[0]->getDeviceList().isEmpty());
    QCOMPARE(m_db->getCentralControls(m_data.ownerB.key.toString(), 0, 0).first, 1);
    // A user id that matches nothing is no error: the count is 0 and the list empty.
    QCOMPARE(m_db->getCentralControls(QUuid::createUuid().toString(), 0, 0), ZuListPair<ZuCentralControl>());
}

void TestTilloraBackend::devices()
{
    const ZuListPair<ZuDevice> mine = m_db->getDevices(m_data.ownerA.key.toString(), 0, 0);
    QCOMPARE(mine.first, 12);
    // Compares the order too: rows must come back in the order Create inserted them, A1's seven
    // devices before A2's five.
    QCOMPARE(Keys(mine.second), m_data.devicesA);
    const ZuDevicePtr &first = mine.second.first();
    QCOMPARE(first->getDeviceID(), QStringLiteral("D-'1"));
    QCOMPARE(first->getDeviceName(), QStringLiteral("设备 '1'"));
    QCOMPARE(first->getDeviceKind(), KindTemperature);
    QCOMPARE(first->getCentralControlId(), m_data.controlsA[0]);
    // Devices read from the database carry no settings, whatever their kind.
    for (const ZuDevicePtr &device : mine.second)
        QVERIFY(device->getSettingList().isEmpty());
    QCOMPARE(Keys(m_db->getDevices(m_data.ownerB.key.toString(), 0, 0).second), m_data.devicesB);
}

// Page n of size s starts at row (n - 1) * s. Page 3 of size 5 therefore starts at row 10 and
// holds the last two of twelve.
void TestTilloraBackend::paging_data()
{
    QTest::addColumn<long>("pageSize");
    QTest::addColumn<long>("pageNumber");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("rows");

    // A's twelve devices.
    QTest::newRow("size 0: every row") << 0L << 0L << 0 << 12;
    // A size of zero or less turns paging off, and the page number is then ignored.
    QTest::newRow("size 0, page 3: every row") << 0L << 3L << 0 << 12;
    QTest::newRow("size -1: every row") << -1L << 0L << 0 << 12;
    QTest::newRow("size 5, page 1") << 5L << 1L << 0 << 5;
    QTest::newRow("size 5, page 2") << 5L << 2L << 5 << 5;
    QTest::newRow("size 5, page 3: the rest") << 5L << 3L << 10 << 2;
    // Page numbers below 1 are treated as page 1.
    QTest::newRow("size 5, page 0: from the first row") << 5L << 0L << 0 << 5;
    QTest::newRow("size 5, page -2: from the first row") << 5L << -2L << 0 << 5;
    QTest::newRow("past the end") << 5L << 4L << 0 << 0;
    // The first row is 429496730 * 10 = 4294967300, which is 2^32 + 4. Computed in 32 bits it
    // would wrap to row 4 and return eight devices instead of none.
    QTest::newRow("page 429496731") << 10L << 429496731L << 0 << 0;
}

void TestTilloraBackend::paging()
{
    QFETCH(long, pageSize);
    QFETCH(long, pageNumber);
    QFETCH(int, firstRow);
    QFETCH(int, rows);

    const ZuListPair<ZuDevice> page = m_db->getDevices(m_data.ownerA.key.toString(), pageSize, pageNumber);
    // The count is the whole query's, whatever the page.
    QCOMPARE(page.first, 12);
    QCOMPARE(Keys(page.second), m_data.devicesA.mid(firstRow, rows));
    // The same pages over samples. The bounds are exclusive, so -1 and 11 take in all eleven
    // samples, at 0 to 10 s.
    const ZuListPair<ZuDeviceData> samples = m_db->getDeviceDatasByDevice(m_data.devicesA[0], At(-1), At(11),
                                                                          zSampleDensity0, pageSize, pageNumber);
    QCOMPARE(samples.first, 11);
    // There is one sample fewer than devices: page 3 of size 5 starts at row 10 and holds min(2,
    // 11 - 10) = 1.
    QCOMPARE(samples.second.size(), rows ? qMin(rows, 11 - firstRow) : 0);
}

// Only some kinds count as control devices. Of A1's kinds 0 to 6 the answer holds 3, 4 and 5; of
// A2's kinds 3, 4, 8, 7, 2 it holds 3 and 4.
void TestTilloraBackend::controlDevices()
{
    const ZuListPair<ZuDevice> first = m_db->getControlDevices(m_data.controlsA[0], 0, 0);
    QCOMPARE(first.first, 3);
    QCOMPARE(Keys(first.second), (QList<QUuid>{m_data.devicesA[3], m_data.devicesA[4], m_data.devicesA[5]}));
    // Page 2 of size 1 is the second match, devicesA[8] of kind 4, while the count still covers
    // both matches.
    const ZuListPair<ZuDevice> second = m_db->getControlDevices(m_data.controlsA[1], 1, 2);
    QCOMPARE(second.first, 2);
    QCOMPARE(Keys(second.second), QList<QUuid>{m_data.devicesA[8]});
    QCOMPARE(m_db->getControlDevices(QUuid(), 0, 0).first, 0);
}

void TestTilloraBackend::singleRows()
{
    const ZuDevicePtr device = m_db->getDeviceInfo(m_data.devicesB[2]);
    QVERIFY(device);
    QCOMPARE(device->getKeyGuid(), m_data.devicesB[2]);
    QCOMPARE(device->getDeviceKind(), KindLight);
    QVERIFY(device->getSettingList().isEmpty());
    // A key without a row gives a null pointer, not an exception, and so does the null key.
    QVERIFY(!m_db->getDeviceInfo(QUuid::createUuid()));
    QVERIFY(!m_db->getDeviceInfo(QUuid()));

    const ZuUserInfoPtr user = m_db->getUserInfo(m_data.ownerA.login);
    QVERIFY(user);
    QCOMPARE(user->getKeyGuid(), m_data.ownerA.key);
    QCOMPARE(user->getPassword(), m_data.ownerA.password);
    QCOMPARE(user->getAddress(), QStringLiteral("addr'ess"));
    // Logins are compared with regard to case: the stored one is "farmer'a".
    QVERIFY(!m_db->getUserInfo(QStringLiteral("FARMER'A")));
    // The text is compared as a whole with the stored logins. Pasted into a statement, it would
    // make the condition true for each row.
    QVERIFY(!m_db->getUserInfo(QStringLiteral("x' or '1'='1")));
}

void TestTilloraBackend::quotedValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quote") << QStringLiteral("it's");
    QTest::newRow("statement in a name") << QStringLiteral("x'); delete from Devices; --");
    QTest::newRow("double quotes and chinese") << QStringLiteral("\"大棚\" 'b'");
}

void TestTilloraBackend::quotedValues()
{
    QFETCH(QString, text);

    // Names are stored and read back unchanged.
    m_db->setCentralControlName(m_data.controlsA[1], text);
    // Read through the test's own connection first, so a back end that altered the text on writing
    // and undid that on reading would still be noticed.
    QCOMPARE(m_data.Value("select CentralControlName from CentralControl where KeyGuid=?",
                          {m_data.controlsA[1].toString()}).toString(), text);
    QCOMPARE(m_db->getCentralControls(m_data.ownerA.key.toString(), 0, 0).second[1]->getCentralControlName(), text);

    // devicesA[2] has no log entries in the fresh file, so the one entry found below must be this
    // one.
    const ZuOperateLogPtr log = ZuOperateLogPtr::create(QUuid::createUuid(), m_data.devicesA[2], At(3), text);
    QVERIFY(m_db->insertOperateLog(log));
    const ZuListPair<ZuOperateLog> logs = m_db->getOperateLogsByDevice(m_data.devicesA[2], At(0), At(9), 0, 0);
    QCOMPARE(logs.first, 1);
    QCOMPARE(logs.second[0]->getOperate(), text);

    // User ids and logins are matched, never run.
    QCOMPARE(m_db->getCentralControls(text, 0, 0).first, 0);
    QCOMPARE(m_db->getDevices(text, 0, 0).first, 0);
    QVERIFY(!m_db->getUserInfo(text));
    // Gives a stored user the odd text as login, to show that it can also be found, not just that
    // it fails to match.
    QVERIFY(m_data.Exec("update UserInfo set IdCard=? where KeyGuid=?", {text, m_data.centralC.key.toString()}));
    QCOMPARE(m_db->getUserInfo(text)->getKeyGuid(), m_data.centralC.key);
    // The twelve devices of A and the three of B are still there after the text with the delete
    // statement was used as name, id and login.
    QCOMPARE(m_data.Value("select count(*) from Devices").toInt(), 15);
}

void TestTilloraBackend::updateDevice()
{
    const ZuDevicePtr stored = m_db->getDeviceInfo(m_data.devicesA[3]);
    ZuDevice after(*stored);
    after.setDeviceName(QStringLiteral("卷帘 'east'"));
    after.setDeviceKind(KindWater);
    // Taken after the read above, so the difference counts updateDevice alone. Two changed fields
    // must still cost one statement.
    const int before = m_statements();
    m_db->updateDevice(*stored, after);
    QCOMPARE(m_statements(), before + 1);
    const ZuDevicePtr read = m_db->getDeviceInfo(m_data.devicesA[3]);
    QCOMPARE(read->getDeviceName(), QStringLiteral("卷帘 'east'"));
    QCOMPARE(read->getDeviceKind(), KindWater);
    QCOMPARE(read->getDeviceID(), stored->getDeviceID());
    // The other devices keep their names.
    QCOMPARE(m_db->getDeviceInfo(m_data.devicesA[4])->getDeviceName(), QStringLiteral("设备 '5'"));

    // The row is the one of before's key, even when after names another key.
    ZuDevice moved(*read);
    // The key itself is one of the values that can change: the row is looked up by the old key and
    // afterwards answers only to the new one.
    moved.setKeyGuid(QUuid::createUuid());
    moved.setDeviceID(QStringLiteral("D-new"));
    m_db->updateDevice(*read, moved);
    QVERIFY(!m_db->getDeviceInfo(m_data.devicesA[3]));
    QCOMPARE(m_db->getDeviceInfo(moved.getKeyGuid())->getDeviceID(), QStringLiteral("D-new"));
}

void TestTilloraBackend::timeBounds_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QList<int>>("seconds");

    // Samples at Base + 0 .. 10 s: those in the same second as start or end are left out.
    QTest::newRow("whole seconds") << At(2) << At(6) << QList<int>{3, 4, 5};
    QTest::newRow("start late in its second") << At(2, 999) << At(6) << QList<int>{3, 4, 5};
    // The end is cut to its whole second, 6. The sample at 6 s is therefore left out, although it
    // lies before 6.999 s.
    QTest::newRow("end late in its second") << At(2) << At(6, 999) << QList<int>{3, 4, 5};
    // Both bounds are exclusive, so no whole second fits between 4 and 5.
    QTest::newRow("one second apart") << At(4) << At(5) << QList<int>();
    QTest::newRow("two seconds apart") << At(4) << At(6) << QList<int>{5};
    QTest::newRow("end before start") << At(6) << At(2) << QList<int>();
    QTest::newRow("all") << At(-1) << At(11) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("invalid start") << QDateTime() << At(11) << QList<int>();
    QTest::newRow("invalid end") << At(-1) << QDateTime() << QList<int>();
}

void TestTilloraBackend::timeBounds()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QList<int>, seconds);

    // Lets the check below show that invalid bounds are answered without going to the database.
    const int before = m_statements();
    const ZuListPair<ZuDeviceData> samples =
        m_db->getDeviceDatasByDevice(m_data.devicesA[0], start, end, zSampleDensity0, 0, 0);
    QCOMPARE(Seconds(samples.second), seconds);
    // Size 0 returns each matching row, so here the count and the list length must agree.
    QCOMPARE(samples.first, seconds.size());
    // Invalid bounds run no statement.
    if (!start.isValid() || !end.isValid())
        QCOMPARE(m_statements(), before);
    for (const ZuDeviceDataPtr &sample : samples.second)
        QCOMPARE(sample->getDeviceID(), m_data.devicesA[0]);
}

// The density argument has no effect on the answer: the same range and page must give the same
// count and samples for each of the four values.
void TestTilloraBackend::densityDoesNotThin()
{
    const ZuListPair<ZuDeviceData> every =
        m_db->getDeviceDatasByDevice(m_data.devicesA[0], At(0), At(10), zSampleDensity0, 4, 2);
    // Between 0 and 10 s, both excluded, lie the nine samples at 1 to 9 s. Page 2 of size 4 starts
    // at row 4 and holds seconds 5 to 8.
    QCOMPARE(every.first, 9);
    QCOMPARE(Seconds(every.second), (QList<int>{5, 6, 7, 8}));
    for (const zSampleDensity density : {zSampleDensity1, zSampleDensity2, zSampleDensity3}) {
        const ZuListPair<ZuDeviceData> thinned =
            m_db->getDeviceDatasByDevice(m_data.devicesA[0], At(0), At(10), density, 4, 2);
        QCOMPARE(thinned.first, every.first);
        QCOMPARE(Seconds(thinned.second), Seconds(every.second));
    }
}

void TestTilloraBackend::operationLogs()
{
    const ZuListPair<ZuOperateLog> byDevice = m_db->getOperateLogsByDevice(m_data.devicesA[0], At(1), At(7), 0, 0);
    // A[0] has entries at 1, 3, 5 and 7 s; the first and last fall on the bounds and are left out.
    QCOMPARE(Seconds(byDevice.second), (QList<int>{3, 5}));
    QCOMPARE(byDevice.second[0]->getOperate(), QStringLiteral("op '3'"));
    // Every device's entries, in time order; ties keep no particular order.
    const ZuListPair<ZuOperateLog> byTime = m_db->getOperateLogsByTime(At(1), At(7), 0, 0);
    // Two entries of A[0] (3, 5), three of A[7] (2, 4, 6) and two of B[0] (2, 4).
    QCOMPARE(byTime.first, 7);
    QCOMPARE(Seconds(byTime.second), (QList<int>{2, 2, 3, 4, 4, 5, 6}));
    // Page 2 of size 3 is rows 3 to 5 of the list above. It is compared by seconds, so it does not
    // matter which of the two entries at 4 s comes first.
    QCOMPARE(Seconds(m_db->getOperateLogsByTime(At(1), At(7), 3, 2).second), (QList<int>{4, 4, 5}));
    QCOMPARE(m_db->getOperateLogsByTime(QDateTime(), At(7), 0, 0), ZuListPair<ZuOperateLog>());
}

void TestTilloraBackend::operationLogsOfUser_data()
{
    QTest::addColumn<long>("pageSize");
    QTest::addColumn<long>("pageNumber");
    QTest::addColumn<QList<int>>("seconds");

    // A's entries (A[0] at 1, 3, 5, 7 s, A[7] at 2, 4, 6 s) between 1 s and 7 s; B's at 2 and 4 s
    // are not A's.
    QTest::newRow("every row") << 0L << 0L << QList<int>{2, 3, 4, 5, 6};
    QTest::newRow("size 2, page 1") << 2L << 1L << QList<int>{2, 3};
    // Five entries match, so the third page of two holds only the last one.
    QTest::newRow("size 2, page 3: the rest") << 2L << 3L << QList<int>{6};
    QTest::newRow("size 2, page 0: from the first row") << 2L << 0L << QList<int>{2, 3};
    QTest::newRow("past the end") << 2L << 4L << QList<int>();
}

void TestTilloraBackend::operationLogsOfUser()
{
    QFETCH(long, pageSize);
    QFETCH(long, pageNumber);
    QFETCH(QList<int>, seconds);

    const QString user = m_data.ownerA.key.toString();
    // Reading a user's logs device by device would cost statements for each of A's twelve devices;
    // the limit of two below rules that out.
    const int before = m_statements();
    const ZuListPair<ZuOperateLog> page = m_db->getOperateLogsOfUser(user, At(1), At(7), pageSize, pageNumber);
    // One select (with the count of the same condition), whatever the page.
    QVERIFY(m_statements() - before <= 2);
    QCOMPARE(page.first, 5);
    QCOMPARE(Seconds(page.second), seconds);
    // The same as the entries put together device by device.
    const ZuListPair<ZuOperateLog> merged = m_db->ZuIDatabase::getOperateLogsOfUser(user, At(1), At(7), pageSize,
                                                                                  pageNumber);
    QCOMPARE(merged.first, page.first);
    QCOMPARE(Seconds(merged.second), Seconds(page.second));

    // The count does not depend on the page, so B's two entries are reported even where the page
    // lies past the end. The user after it owns no devices and gets an empty pair.
    QCOMPARE(m_db->getOperateLogsOfUser(m_data.ownerB.key.toString(), At(1), At(7), pageSize, pageNumber).first, 2);
    QCOMPARE(m_db->getOperateLogsOfUser(m_data.centralC.key.toString(), At(1), At(7), pageSize, pageNumber),
             ZuListPair<ZuOperateLog>());
    const int beforeInvalid = m_statements();
    QCOMPARE(m_db->getOperateLogsOfUser(user, QDateTime(), At(7), pageSize, pageNumber), ZuListPair<ZuOperateLog>());
    QCOMPARE(m_statements(), beforeInvalid);
}

void TestTilloraBackend::operationLogsByTimeReadOnePage()
{
    // 100,000 more entries, one a second from Base + 100 s, spread over the fifteen devices of A
    // and B: 80,002 are A's.
    const int bulk = 100000;
    // n yields 0 to bulk - 1, and d numbers the fifteen devices 0 to 14 in insertion order, A's
    // twelve first, so an entry is A's when i % 15 is below 12. Each key holds i in hexadecimal: i
    // = 255 starts with 000000ff. Entry i lies at Base + 100 + i seconds, so no two entries share
    // a time and the order is fully determined.
    const QString insert =
        QStringLiteral("insert into OperateLog (KeyGuid, DeviceId, DateTime, Operate) "
                       "with recursive n(i) as (select 0 union all select i + 1 from n where i < ")
        + QString::number(bulk - 1)
        + QStringLiteral("), d(k, idx) as (select KeyGuid, row_number() over (order by rowid) - 1 from Devices) "
                         "select printf('{%08x-0000-4000-8000-000000000000}', i), d.k, "
                         "strftime('%Y-%m-%d %H:%M:%S', '")
        + FarmTestData::Base.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
        + QStringLiteral("', '+' || (100 + i) || ' seconds'), 'bulk ' || i from n join d on d.idx = i % 15");
    QVERIFY(m_data.Exec(insert));
    // Seven of A's entries come from Create, four of A[0] and three of A[7]. With the 80,002
    // counted here the total is 80,009.
    int total = 7;
    for (int i = 0; i < bulk; ++i)
        total += i % 15 < 12 ? 1 : 0;

    // The session of A over the back end, counting the records the back end reads for it.
    RecordCountingFarmDatabase *counting = new RecordCountingFarmDatabase(*m_db);
    const std::shared_ptr<ZuDatabaseHolder> holder = std::make_shared<ZuDatabaseHolder>(counting);
    const ZuFarmPushStorePtr store = new ZuFarmPushStore;
    const IceUtil::Handle<ZuIceSession> session =
        new ZuIceSession(m_data.ownerA.login.toStdString(), store, holder);
    const std::string start = ZuWireText::dateToWire(At(0));
    // The last added entry is at 100 + bulk - 1 s, so this exclusive end still takes it in.
    const std::string end = ZuWireText::dateToWire(At(100 + bulk));
    const auto keysOf = [](const OperateLogSeq &entries) {
        QStringList keys;
        for (const OperateLogPtr &entry : entries)
            keys << QString::fromStdString(entry->keyGuid);
        return keys;
    };

    // What the session answered before its back end paged: every entry of every device of A's,
    // merged in time order.
    const ZuListPair<ZuOperateLog> all =
        m_db->ZuIDatabase::getOperateLogsOfUser(m_data.ownerA.key.toString(), At(0), At(100 + bulk), 0, 0);
    QCOMPARE(all.first, total);
    QStringList expected;
    for (const ZuOperateLogPtr &entry : all.second)
        expected << entry->getKeyGuid().toString();

    // Calls the session's method directly with an empty Ice::Current, without a network, and
    // reports through records how many records the back end handed over for that one call.
    const auto pageOf = [&](Ice::Long size, Ice::Long number, long *records) {
        const long before = counting->Records();
        const OperateLogListPairPtr page = session->getOperateLogsByTime(start, end, size, number, Ice::Current());
        *records = counting->Records() - before;
        return page;
    };
    // Every page of 5,000 and a few of 10, the last ones and one past the end among them.
    QList<QPair<Ice::Long, Ice::Long>> pages;
    // 80009 / 5000 + 2 = 18 pages: page 17 holds the last nine entries and page 18 is past the
    // end.
    for (Ice::Long number = 1; number <= total / 5000 + 2; ++number)
        pages << qMakePair(Ice::Long(5000), number);
    // The last two numbers are 8001, the page with the final nine entries, and 8002, which must be
    // empty.
    for (const Ice::Long number : {1, 2, 4000, total / 10 + 1, total / 10 + 2})
        pages << qMakePair(Ice::Long(10), number);
    for (const QPair<Ice::Long, Ice::Long> &wanted : pages) {
        long records = 0;
        const OperateLogListPairPtr page = pageOf(wanted.first, wanted.second, &records);
        const QString which = QStringLiteral("size %1, page %2").arg(wanted.first).arg(wanted.second);
        QVERIFY2(page->first == total, qPrintable(which));
        const QStringList keys = keysOf(page->second);
        // mid() gives an empty list when the position is past the end, so the pages beyond the
        // last need no special case.
        QVERIFY2(keys == expected.mid(int((wanted.second - 1) * wanted.first), int(wanted.first)), qPrintable(which));
        // The page's rows and the user's own row, not the whole range.
        QVERIFY2(records <= long(wanted.first) + 1,
                 qPrintable(which + QStringLiteral(": %1 records read").arg(records)));
    }
}

void TestTilloraBackend::insertStopsAtFirstFailure()
{
    // devicesB[1] has no samples in the fresh file, so what is found for it later comes from this
    // test.
    const ZuDeviceDataPtr first = ZuDeviceDataPtr::create(m_data.devicesB[1], 1.0, SensorDataType0, At(20));
    const ZuDeviceDataPtr stored = m_db->getDeviceDatasByDevice(m_data.devicesB[0], At(-1), At(11), zSampleDensity0,
                                                                0, 0).second.first();
    // A second sample under a key that is taken fails.
    const ZuDeviceDataPtr taken = ZuDeviceDataPtr::create(*stored);
    const ZuDeviceDataPtr third = ZuDeviceDataPtr::create(m_data.devicesB[1], 3.0, SensorDataType1, At(22));
    // The list is stored in order without being undone on failure: the first sample stays, the
    // second fails, and the third is not tried.
    QVERIFY(!m_db->insertDeviceDatas({first, taken, third}));
    const ZuListPair<ZuDeviceData> kept =
        m_db->getDeviceDatasByDevice(m_data.devicesB[1], At(-1), At(30), zSampleDensity0, 0, 0);
    QCOMPARE(Seconds(kept.second), QList<int>{20});
    QCOMPARE(kept.second[0]->getKeyGuid(), first->getKeyGuid());
    QCOMPARE(m_data.Value("select count(*) from DeviceData where DeviceId=?",
                          {m_data.devicesB[0].toString()}).toInt(), 3);

    // The third sample was valid in itself. It goes in now, which shows that only its place behind
    // the failure kept it out.
    QVERIFY(m_db->insertDeviceDatas({third}));
    QCOMPARE(m_db->getDeviceDatasByDevice(m_data.devicesB[1], At(-1), At(30), zSampleDensity0, 0, 0).first, 2);
}

void TestTilloraBackend::doublesStayExact()
{
    QList<ZuDeviceDataPtr> samples;
    samples << ZuDeviceDataPtr::create(m_data.devicesA[5], 12345.678, SensorDataType1, At(30));
    samples << ZuDeviceDataPtr::create(m_data.devicesA[5], -0.1, SensorDataType0, At(31));
    // Would come back as 0 if the value passed through a text with a fixed number of decimals.
    samples << ZuDeviceDataPtr::create(m_data.devicesA[5], 1e-300, SensorDataType0, At(32));
    QVERIFY(m_db->insertDeviceDatas(samples));
    const ZuListPair<ZuDeviceData> read =
        m_db->getDeviceDatasByDevice(m_data.devicesA[5], At(29), At(40), zSampleDensity0, 0, 0);
    QCOMPARE(read.second.size(), 3);
    QCOMPARE(read.second[0]->getData(), 12345.678);
    QCOMPARE(read.second[0]->getDataType(), SensorDataType1);
    QCOMPARE(read.second[1]->getData(), -0.1);
    QCOMPARE(read.second[2]->getData(), 1e-300);
}

void TestTilloraBackend::statementsNotRun()
{
    const int before = m_statements();
    // The answer is 0 and no bytes for a stored device as well as for the null key.
    QCOMPARE(m_db->getImage(m_data.devicesA[8], 10, 2), qMakePair(0, QByteArray()));
    QCOMPARE(m_db->getImage(QUuid(), 0, 0), qMakePair(0, QByteArray()));
    QVERIFY(m_db->insertDeviceDatas(QList<ZuDeviceDataPtr>()));
    const ZuDevicePtr stored = m_db->getDeviceInfo(m_data.devicesA[1]);
    const int afterRead = m_statements();
    // Shows that the counter does move on a read, so the equal counts checked below mean
    // something.
    QVERIFY(afterRead > before);
    // Before and after are equal, so there is no column to change and no update is sent.
    m_db->updateDevice(*stored, ZuDevice(*stored));
    QCOMPARE(m_statements(), afterRead);
    // A null record is refused without a statement.
    QVERIFY(!m_db->insertOperateLog(ZuOperateLogPtr()));
    QVERIFY(!m_db->insertDeviceDatas({ZuDeviceDataPtr()}));
    QCOMPARE(m_statements(), afterRead);
}

void TestTilloraBackend::failingSelectThrows()
{
    // Makes later statements on OperateLog fail in this test's file only; the next test gets a new
    // one.
    QVERIFY(m_data.Exec("alter table OperateLog rename to OperateLogGone"));
    try {
        m_db->getOperateLogsByDevice(m_data.devicesA[0], At(0), At(9), 0, 0);
        // Reached only when the select did not throw. QFAIL returns from the test function.
        QFAIL("no exception");
    } catch (const ZuDBException &e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(QStringLiteral("查询失败")), e.what());
    }
    // A failing insert answers false.
    QVERIFY(!m_db->insertOperateLog(ZuOperateLogPtr::create(QUuid::createUuid(), m_data.devicesA[0], At(3),
                                                            QStringLiteral("x"))));
}

// Uses one back end from eight threads at once, mixing inserts with three kinds of reads, then
// checks that no call failed and no sample was lost.
void TestTilloraBackend::eightThreads()
{
    const int threads = 8;
    const int rounds = 10;
    // The workers count failures instead of using the test macros, which return from the current
    // function and would merely leave the lambda.
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop changes it while threads run. The rest is
        // captured by reference, which holds because the threads are joined before the function
        // ends.
        workers.emplace_back([&, t] {
            // An exception that left a thread function would end the whole program, so it is
            // logged and counted here instead.
            try {
                for (int round = 0; round < rounds; ++round) {
                    // Each thread writes the same ten seconds, 100 to 109, so samples share a
                    // device and time across threads, and only the value, for example 307 for
                    // thread 3, round 7, tells them apart.
                    const ZuDeviceDataPtr sample = ZuDeviceDataPtr::create(m_data.devicesA[9], t * 100.0 + round,
                                                                           SensorDataType0, At(100 + round));
                    if (!m_db->insertDeviceDatas({sample}))
                        ++failures;
                    // Page 2 of size 5 covers rows 5 to 9 of A's twelve devices and is always
                    // full.
                    if (m_db->getDevices(m_data.ownerA.key.toString(), 5, 2).second.size() != 5)
                        ++failures;
                    if (!m_db->getDeviceInfo(m_data.devicesB[t % 3]))
                        ++failures;
                    if (!m_db->getUserInfo(m_data.ownerB.login))
                        ++failures;
                }
            } catch (const std::exception &e) {
                qWarning() << e.what();
                ++failures;
            }
        });
    }
    // The failure count is read only after all threads have ended, and a std::thread must be
    // joined before it is destroyed.
    for (std::thread &worker : workers)
        worker.join();
    QCOMPARE(failures.load(), 0);
    const ZuListPair<ZuDeviceData> stored =
        m_db->getDeviceDatasByDevice(m_data.devicesA[9], At(99), At(200), zSampleDensity0, 0, 0);
    // 8 threads times 10 rounds make 80 samples; devicesA[9] had none before.
    QCOMPARE(stored.first, threads * rounds);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestTilloraBackend)
#include "tst_tillora_backend.moc"
