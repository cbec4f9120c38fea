// The farm service end to end: a server made by ZuServerClientCreator::CreateServer from its four
// connection texts over "SQL SERVER" (the SQLite ODBC driver on a farm database file), a real
// glacier2router on loopback, and clients made by CreateClient: logins, every operation with
// paging, the ownership of rows, relays, failures, the router's certificate and addresses, callers
// that are not the router, the confinement of sessions, what crosses the router's connection, and
// the ownership of the server's database.
#include "CountingFarmDatabase.h"
#include "FarmRecordViews.h"
#include "FarmTestService.h"
#include "ZuDBSqlserver.h"
#include "ZuFarmPushStore.h"
#include "ZuRefusalLog.h"
#include "ZuServerClientCreator.h"
#include "ZuTestLogCapture.h"
#include "ZuTestSupport.h"
#include "ZuTestTcpTap.h"

#include <Glacier2/PermissionsVerifier.h>
#include <Glacier2/Router.h>
#include <Glacier2/Session.h>
#include <Ice/Ice.h>

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

#include <chrono>
#include <functional>
#include <memory>

using namespace tillora;

// One data row's call on a client, with its outcome turned into text so that counts, flags and
// void calls compare against a single QString column. The client is a parameter because the _data
// functions only build the rows; the test functions choose the client to run them on.
typedef std::function<QString(ZuITilloraClient &)> Attempt;
// QTest keeps data cells in QVariants, so addColumn and QFETCH accept Attempt and std::string only
// with these declarations.
Q_DECLARE_METATYPE(Attempt)
Q_DECLARE_METATYPE(std::string)

using farmtest::At;
using farmtest::Keys;
using farmtest::Seconds;

namespace {

// The session control that a caller past the router hands over with its own create: it lets the
// server confine the session as a router would, so that nothing but the caller stops the session.
class OwnIdentities : public Glacier2::IdentitySet
{
public:
    // Changes are accepted and dropped, and get answers with an empty set, so whatever the server
    // does to confine a session succeeds without having an effect.
    void add(const Ice::IdentitySeq &, const Ice::Current &) override {}
    void remove(const Ice::IdentitySeq &, const Ice::Current &) override {}
    Ice::IdentitySeq get(const Ice::Current &) override { return Ice::IdentitySeq(); }
};

// The remote object behind the control parameter of SessionManager::create. Only identities()
// hands out a proxy; categories and adapter ids are null. The identity set must already be
// registered on an adapter when this object is built, which is why OwnControl adds it first.
class OwnSessionControl : public Glacier2::SessionControl
{
public:
    explicit OwnSessionControl(const Glacier2::IdentitySetPrx &identities)
        : m_identities(identities)
    {
    }

    Glacier2::StringSetPrx categories(const Ice::Current &) override { return nullptr; }
    Glacier2::StringSetPrx adapterIds(const Ice::Current &) override { return nullptr; }
    Glacier2::IdentitySetPrx identities(const Ice::Current &) override { return m_identities; }
    Ice::Int getSessionTimeout(const Ice::Current &) override { return 0; }
    void destroy(const Ice::Current &) override {}

private:
    const Glacier2::IdentitySetPrx m_identities;
};

// Tests that share the one server take this count before an attempt and compare the increase,
// because the server's log still holds the lines of earlier rows.
int Count(const std::string &text, const QString &part)
{
    return QString::fromStdString(text).count(part);
}

// A communicator that is destroyed with the pointer.
typedef std::unique_ptr<Ice::Communicator, void (*)(Ice::Communicator *)> CommunicatorGuard;

// The deleter calls destroy() rather than delete, because Ice communicators are reference counted.
// The guard holds a raw pointer and no reference, so the CommunicatorPtr has to outlive it:
// callers declare the pointer first and the guard after it, and locals are destroyed in reverse
// order.
CommunicatorGuard Guard(const Ice::CommunicatorPtr &communicator)
{
    return CommunicatorGuard(communicator.get(), [](Ice::Communicator *c) { c->destroy(); });
}

// A session control of the caller's own, on an adapter of its communicator.
Glacier2::SessionControlPrx OwnControl(const Ice::CommunicatorPtr &communicator)
{
    // The endpoint names no port, so the system picks a free one. The communicator keeps the
    // adapter alive after this function returns, until it is destroyed itself.
    const Ice::ObjectAdapterPtr own = communicator->createObjectAdapterWithEndpoints("Own", "tcp -h 127.0.0.1");
    const Glacier2::SessionControlPrx control = Glacier2::SessionControlPrx::uncheckedCast(own->addWithUUID(
        new OwnSessionControl(Glacier2::IdentitySetPrx::uncheckedCast(own->addWithUUID(new OwnIdentities)))));
    // Until the adapter is active, a call from the server to the control would get no answer.
    own->activate();
    return control;
}

// Sends operation (of the given mode) with the marshalled arguments to target as one oneway
// datagram; nothing answers.
template <typename... Arguments>
void SendDatagram(const Ice::ObjectPrx &target, const std::string &operation, Ice::OperationMode mode,
                  const Arguments &...arguments)
{
    // The request is marshalled by hand because a typed proxy refuses to send an operation with a
    // return value or out parameters as a datagram; create and checkPermissions both have a
    // result. The encapsulation carries no names or types, so the arguments must come in the order
    // of the operation's in parameters. The fold over the comma operator writes them from left to
    // right.
    Ice::OutputStream stream(target->ice_getCommunicator());
    stream.startEncapsulation();
    (stream.write(arguments), ...);
    stream.endEncapsulation();
    std::vector<Ice::Byte> in;
    stream.finished(in);
    std::vector<Ice::Byte> out;
    // The mode must be the one the operation is declared with, since the receiving skeleton checks
    // it and a mismatch would stay unseen on a datagram. Hence create goes out as Normal and
    // checkPermissions as Idempotent. The vector out stays unused.
    target->ice_datagram()->ice_invoke(operation, mode, in, out);
}

// The message of the ZuIceException that call throws; empty when it throws none.
QString IceFailure(const std::function<void()> &call)
{
    // Only ZuIceException is turned into text; another kind of exception leaves the function and
    // fails the test. Since an empty text also means that nothing was thrown, callers check for
    // the prefix that the client puts before its messages.
    try {
        call();
    } catch (const zuice::ZuIceException &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

// The slots run in the order of their declaration and share one server, one router, one database
// and the connected clients A, B and C. A test that logs D in has to end that session, because
// foreignCallbackNeverCalled and routerAddressesAndSharedStore expect to find no entry of D in the
// push store. secretsNeverLogged stays last so that the other tests' logs are there to be
// searched.
class TestTilloraFarm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void beforeInitialize();
    void createClientArguments();
    void login_data();
    void login();
    void operationsWithPaging();
    void ownership_data();
    void ownership();
    void centralControlUnderItsOwnLogin();
    void refusalLogged_data();
    void refusalLogged();
    void refusalLogIsBounded();
    void userInfo();
    void relay_data();
    void relay();
    void unknownDeviceThrows();
    void failingQueryArrivesAsIceFailure();
    void sessionsAreConfined();
    void strangersGetNothing_data();
    void strangersGetNothing();
    void passwordNeverCrossesInClear();
    void relaySkipsGoneCallbacks_data();
    void relaySkipsGoneCallbacks();
    void foreignCallbackNeverCalled_data();
    void foreignCallbackNeverCalled();
    void datagramsRefusedInEveryMode_data();
    void datagramsRefusedInEveryMode();
    void routerAddressesAndSharedStore();
    void routerWithoutSessionControl();
    void serverOwnsItsDatabase();
    void secretsNeverLogged();

private:
    QStringList AllRows() const;
    ServerSessionPrx SessionOf(ZuITilloraClient &client) const;
    void KeepLog(const std::string &log);

    // Declared first, so it is constructed before the service and destroyed after it, and can take
    // messages during the whole life of the server and the clients.
    zutest::ZuTestLogCapture m_capture;
    FarmTestService m_service;
    std::unique_ptr<ZuITilloraClient> m_a;
    std::unique_ptr<ZuITilloraClient> m_b;
    std::unique_ptr<TestGlacierClient> m_c;
    // Logs of clients and servers that are gone, for secretsNeverLogged.
    QStringList m_logs;
};

// A failed check here makes Qt Test skip the test functions, which is why they use m_a, m_b and
// m_c without testing them for null.
void TestTilloraFarm::initTestCase()
{
    QString error;
    QVERIFY2(m_service.Start(&error), qPrintable(error));
    FarmTestData &data = m_service.Data();
    m_a = m_service.Connected(data.ownerA);
    QVERIFY(m_a);
    m_b = m_service.Connected(data.ownerB);
    QVERIFY(m_b);
    m_c = m_service.Peer(data.centralC);
    QVERIFY(m_c);
}

// The clients go while m_service still exists, so that they can end their sessions against a
// running router and server.
void TestTilloraFarm::cleanupTestCase()
{
    m_a.reset();
    m_b.reset();
    m_c.reset();
}

// A snapshot of five tables, read from the database and not through the service. Comparing two of
// them shows added, removed and changed rows alike. The order by KeyGuid makes the snapshots
// comparable, since SQL promises no row order without it.
QStringList TestTilloraFarm::AllRows() const
{
    QStringList rows;
    for (const char *table : {"UserInfo", "CentralControl", "Devices", "DeviceData", "OperateLog"})
        rows << m_service.Data().Rows(QStringLiteral("select * from %1 order by KeyGuid").arg(QLatin1String(table)));
    return rows;
}

// The bare Ice proxy of the client's session. Calls on it show what the server answered, such as a
// null record, where the client's own methods turn that null into a ZuIceException.
ServerSessionPrx TestTilloraFarm::SessionOf(ZuITilloraClient &client) const
{
    return FarmTestService::AsClient(&client)->getSessionProxy();
}

// Call this before a client or server is destroyed, as its log goes with it.
void TestTilloraFarm::KeepLog(const std::string &log)
{
    m_logs << QString::fromStdString(log);
}

// A client that has not logged in answers its operations with zero counts, empty lists, null or
// false, and its void methods return quietly; none of them throws. The null session proxy checked
// after them shows that no call logged in on its own.
void TestTilloraFarm::beforeInitialize()
{
    std::unique_ptr<ZuITilloraClient> client = m_service.Client("farmer'a", "Pw'A-秘密");
    const QUuid key = m_service.Data().devicesA[0];
    QCOMPARE(client->getCentralControls(m_service.Data().ownerA.key.toString(), 0, 0), ZuListPair<ZuCentralControl>());
    client->setCentralControlName(key, QStringLiteral("x"));
    QCOMPARE(client->getDevices(QStringLiteral("u"), 0, 0), ZuListPair<ZuDevice>());
    client->updateDevice(ZuDevice(), ZuDevice());
    QCOMPARE(client->getImage(key, 0, 0), qMakePair(0, QByteArray()));
    QCOMPARE(client->getControlDevices(key, 0, 0), ZuListPair<ZuDevice>());
    QVERIFY(!client->getDeviceInfo(key));
    QVERIFY(!client->getUserInfo(QStringLiteral("farmer'a")));
    QCOMPARE(client->getDeviceDatasByDevice(key, At(0), At(9), zSampleDensity0, 0, 0), ZuListPair<ZuDeviceData>());
    QVERIFY(!client->insertDeviceDatas({ZuDeviceDataPtr::create()}));
    QCOMPARE(client->getOperateLogsByDevice(key, At(0), At(9), 0, 0), ZuListPair<ZuOperateLog>());
    QCOMPARE(client->getOperateLogsByTime(At(0), At(9), 0, 0), ZuListPair<ZuOperateLog>());
    QVERIFY(!client->insertOperateLog(ZuOperateLogPtr::create()));
    QVERIFY(!client->sendMessageToMobile(QStringLiteral("central'c"), 1, "x"));
    QVERIFY(!client->sendMessageToCentralControl("a", QStringLiteral("central'c"), "b", 1, "x"));
    QVERIFY(!FarmTestService::AsClient(client.get())->getSessionProxy());

    // Deleting through either message interface destroys the whole client.
    ZuIMobile *mobile = client.release();
    // release() has taken the object from the unique_ptr, so this is its only delete. Deleting
    // through a base pointer destroys the whole client only if that base has a virtual destructor;
    // ZuIMobile and ZuICentralControl are each tried with a client of their own.
    delete mobile;
    ZuICentralControl *central = m_service.Client("farmer'a", "Pw'A-秘密").release();
    delete central;
}

// The host is never contacted. The test only checks how the host and port arguments end up in the
// client's router property.
void TestTilloraFarm::createClientArguments()
{
    const std::unique_ptr<ZuITilloraClient> client(
        ZuServerClientCreator::CreateClient("farm.example", 4064, "u", "p", 10, 0, 5000));
    ZuTilloraClient *made = FarmTestService::AsClient(client.get());
    QVERIFY(made);
    // The upcast must lead to the same base subobject that toIClient() returns, so that both
    // pointers stand for one client.
    QVERIFY(client->toIClient() == static_cast<zuice::ZuIClient *>(made));
    Ice::InitializationData data;
    data.properties = Ice::createProperties();
    // The client writes its router into the properties it is handed. With host farm.example and
    // port 4064 the proxy text gets "-p 4064 -h farm.example", after the identity with category
    // ZuTilloraRouter and name router.
    made->onAppendInitData(data);
    QCOMPARE(QString::fromStdString(data.properties->getProperty("Ice.Default.Router")),
             QStringLiteral("ZuTilloraRouter/router:ssl -p 4064 -h farm.example"));
}

// Most rows change one thing in the accepted pair, so that a failing row names the rule that
// broke. Login and password are compared exactly, including letter case and a trailing space, and
// an empty stored password admits nobody, not even with an empty password given.
void TestTilloraFarm::login_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("databaseGone");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("unknown user") << "nobody'x" << "Pw'A-秘密" << false << false;
    QTest::newRow("right password") << "farmer'a" << "Pw'A-秘密" << false << true;
    QTest::newRow("password in other letter case") << "farmer'a" << "pw'a-秘密" << false << false;
    QTest::newRow("login in other letter case") << "FARMER'A" << "Pw'A-秘密" << false << false;
    QTest::newRow("password with more") << "farmer'a" << "Pw'A-秘密 " << false << false;
    QTest::newRow("empty stored password") << "nopass" << "x" << false << false;
    QTest::newRow("empty given password") << "farmer'a" << "" << false << false;
    QTest::newRow("empty stored and given") << "nopass" << "" << false << false;
    // Put between quotes in a statement, this text would read 'x' or '1'='1', a condition true of
    // any row. Bound as a value it is just a login that nobody has.
    QTest::newRow("statement as login") << "x' or '1'='1" << "x' or '1'='1" << false << false;
    QTest::newRow("database gone") << "farmer'a" << "Pw'A-秘密" << true << false;
}

// The row "database gone" replaces the database of the running server. setDataBase destroys the
// one it replaces, as serverOwnsItsDatabase shows, so the old object cannot be put back and a new
// one with the same settings is made instead.
void TestTilloraFarm::login()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, databaseGone);
    QFETCH(bool, accepted);

    ZuTilloraServer *server = m_service.Server();
    if (databaseGone)
        server->setDataBase(new ZuDBSqlserver(m_service.SqlHost(), QStringLiteral("/nonexistent/farm.db"), QString(),
                                              QString()));
    std::unique_ptr<ZuITilloraClient> client = m_service.Client(login, password);
    // The result is only stored here and compared after the database is restored. A failing
    // QCOMPARE returns from the function at once, and the later tests would then run against the
    // missing database file.
    const bool connected = client->toIClient()->initialize();
    KeepLog(client->toIClient()->getLog());
    if (databaseGone)
        server->setDataBase(new ZuDBSqlserver(m_service.SqlHost(), m_service.DatabaseName(), QString(), QString()));
    QCOMPARE(connected, accepted);
    if (accepted)
        QCOMPARE(client->getCentralControls(m_service.Data().ownerA.key.toString(), 0, 0).first, 2);
}

// List calls take a page size and a page number that starts at 1, and answer with the total before
// paging together with the rows of that page. Size 0 with page 0 gives the whole list. The reads
// come first because the inserts and renames at the end change the rows.
void TestTilloraFarm::operationsWithPaging()
{
    FarmTestData &data = m_service.Data();
    ZuITilloraClient &a = *m_a;
    const QString user = data.ownerA.key.toString();

    // With one row a page, page 2 of the two central controls holds just the second one.
    const ZuListPair<ZuCentralControl> controls = a.getCentralControls(user, 1, 2);
    QCOMPARE(controls.first, 2);
    QCOMPARE(controls.second.size(), 1);
    QCOMPARE(controls.second[0]->getKeyGUID(), data.controlsA[1]);

    // Twelve devices in pages of five: page 3 skips ten and holds the last two, which is mid(10)
    // of the expected keys. The total stays 12 although the page is short.
    QCOMPARE(a.getDevices(user, 5, 3).first, 12);
    QCOMPARE(Keys(a.getDevices(user, 5, 3).second), data.devicesA.mid(10));
    QCOMPARE(Keys(a.getDevices(user, 0, 0).second), data.devicesA);

    // Three controllable devices in pages of two leave one for page 2.
    const ZuListPair<ZuDevice> controllable = a.getControlDevices(data.controlsA[0], 2, 2);
    QCOMPARE(controllable.first, 3);
    QCOMPARE(Keys(controllable.second), QList<QUuid>{data.devicesA[5]});

    const ZuDevicePtr device = a.getDeviceInfo(data.devicesA[3]);
    QVERIFY(device);
    QCOMPARE(device->getDeviceKind(), KindRoller);
    QCOMPARE(device->getDeviceName(), QStringLiteral("设备 '4'"));
    QCOMPARE(device->getCentralControlId(), data.controlsA[0]);

    // Nine samples in pages of four put the fifth to the eighth on page 2. zSampleDensity2 thins
    // nothing out here: the total equals the one that zSampleDensity0 gives below.
    const ZuListPair<ZuDeviceData> samples =
        a.getDeviceDatasByDevice(data.devicesA[0], At(0), At(10), zSampleDensity2, 4, 2);
    QCOMPARE(samples.first, 9);
    QCOMPARE(Seconds(samples.second), (QList<int>{5, 6, 7, 8}));
    QCOMPARE(samples.second[0]->getData(), 25.5);
    // A page number beyond the 32-bit range is held to it, not cut to its low bits (which would
    // give the first page).
    const ZuListPair<ZuDeviceData> far =
        a.getDeviceDatasByDevice(data.devicesA[0], At(0), At(10), zSampleDensity0, 2, 1099511627776L);
    // The page number is 2 to the power of 40, whose low 32 bits are all zero. The total still
    // tells of nine samples while the page itself lies past the last row and is empty.
    QCOMPARE(far.first, 9);
    QVERIFY(far.second.isEmpty());

    // Of the four entries between the two times, page 1 takes two and page 2 the others, at
    // seconds 5 and 7.
    const ZuListPair<ZuOperateLog> logs = a.getOperateLogsByDevice(data.devicesA[0], At(0), At(8), 2, 2);
    QCOMPARE(logs.first, 4);
    QCOMPARE(Seconds(logs.second), (QList<int>{5, 7}));
    QCOMPARE(logs.second[0]->getOperate(), QStringLiteral("op '5'"));
    // The entries of all of A's devices, merged in time order and paged.
    const ZuListPair<ZuOperateLog> byTime = a.getOperateLogsByTime(At(0), At(8), 3, 2);
    // Seven entries in pages of three: page 1 has seconds 1 to 3, page 2 has 4 to 6 and page 3 has
    // the 7 alone.
    QCOMPARE(byTime.first, 7);
    QCOMPARE(Seconds(byTime.second), (QList<int>{4, 5, 6}));
    QCOMPARE(Seconds(a.getOperateLogsByTime(At(0), At(8), 0, 0).second), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    // Page 4 would start after nine entries, past the seven there are, so it is empty, but the
    // total is still reported.
    QCOMPARE(a.getOperateLogsByTime(At(0), At(8), 3, 4).first, 7);
    QVERIFY(a.getOperateLogsByTime(At(0), At(8), 3, 4).second.isEmpty());

    QCOMPARE(a.getImage(data.devicesA[8], 1, 1), qMakePair(0, QByteArray()));

    // Inserts, renames and updates.
    QVERIFY(a.insertDeviceDatas({ZuDeviceDataPtr::create(data.devicesA[6], 1.5, SensorDataType1, At(40)),
                                 ZuDeviceDataPtr::create(data.devicesA[6], -2.0, SensorDataType0, At(41))}));
    // The query covers seconds 0 to 50 and finds exactly the two new samples, so this device must
    // have no others in that range. The rows inserted here lie at seconds 40 to 42, beyond the 11
    // seconds that the ownership rows count over, so their expected counts stay valid.
    QCOMPARE(Seconds(a.getDeviceDatasByDevice(data.devicesA[6], At(0), At(50), zSampleDensity0, 0, 0).second),
             (QList<int>{40, 41}));
    // An empty list counts as stored: there is nothing in it to refuse. A false answer would be
    // mistaken for a refusal.
    QVERIFY(a.insertDeviceDatas(QList<ZuDeviceDataPtr>()));
    QVERIFY(a.insertOperateLog(
        ZuOperateLogPtr::create(QUuid::createUuid(), data.devicesA[6], At(42), QStringLiteral("关 'off'"))));
    QCOMPARE(a.getOperateLogsByDevice(data.devicesA[6], At(0), At(50), 0, 0).second[0]->getOperate(),
             QStringLiteral("关 'off'"));

    a.setCentralControlName(data.controlsA[1], QStringLiteral("新名字 'x'"));
    QCOMPARE(a.getCentralControls(user, 0, 0).second[1]->getCentralControlName(), QStringLiteral("新名字 'x'"));
    // The copy is changed while device keeps the values as read, because updateDevice takes the
    // record before and after the change.
    ZuDevice renamed(*device);
    renamed.setDeviceName(QStringLiteral("卷帘 \"west\""));
    a.updateDevice(*device, renamed);
    QCOMPARE(a.getDeviceInfo(data.devicesA[3])->getDeviceName(), QStringLiteral("卷帘 \"west\""));
}

// The attempts are run by A and aim mostly at rows of B. The answer is "0" for a list that stays
// empty, "" for a void call that is ignored without an exception, and "refused" for an insert that
// returns false. The lambdas capture by value since they run after this function has returned.
void TestTilloraFarm::ownership_data()
{
    QTest::addColumn<Attempt>("attempt");
    QTest::addColumn<QString>("answer");

    const FarmTestData &data = m_service.Data();
    const QString userB = data.ownerB.key.toString();
    const QUuid deviceB = data.devicesB[0];
    const QUuid controlB = data.controlsB[0];
    const QUuid deviceA = data.devicesA[1];
    const auto count = [](int n) { return QString::number(n); };

    QTest::newRow("B's central controls") << Attempt([=](ZuITilloraClient &a) {
        return count(a.getCentralControls(userB, 0, 0).first);
    }) << "0";
    QTest::newRow("B's devices") << Attempt([=](ZuITilloraClient &a) { return count(a.getDevices(userB, 0, 0).first); })
                                 << "0";
    QTest::newRow("samples of B's device") << Attempt([=](ZuITilloraClient &a) {
        return count(a.getDeviceDatasByDevice(deviceB, At(-1), At(11), zSampleDensity0, 0, 0).first);
    }) << "0";
    QTest::newRow("logs of B's device") << Attempt([=](ZuITilloraClient &a) {
        return count(a.getOperateLogsByDevice(deviceB, At(-1), At(11), 0, 0).first);
    }) << "0";
    // A counterpart to the refusals: A still gets its own seven entries, the number that
    // operationsWithPaging finds, over a range wide enough to show entries of B if they were let
    // in.
    QTest::newRow("logs by time: A's devices only") << Attempt([=](ZuITilloraClient &a) {
        return count(a.getOperateLogsByTime(At(-1), At(11), 0, 0).first);
    }) << "7";
    QTest::newRow("image of B's device") << Attempt([=](ZuITilloraClient &a) {
        return count(a.getImage(deviceB, 0, 0).first);
    }) << "0";
    QTest::newRow("rename B's central control") << Attempt([=](ZuITilloraClient &a) {
        a.setCentralControlName(controlB, QStringLiteral("taken"));
        return QString();
    }) << "";
    QTest::newRow("update B's device") << Attempt([=](ZuITilloraClient &a) {
        // A cannot read B's device, so the record before the change is put together here instead
        // of being fetched.
        ZuDevice before(deviceB, QStringLiteral("D-'1"), QStringLiteral("设备 '1'"), KindRoller, QString(), controlB);
        ZuDevice after(before);
        after.setDeviceName(QStringLiteral("taken"));
        a.updateDevice(before, after);
        return QString();
    }) << "";
    QTest::newRow("move A's device to B's central control") << Attempt([=](ZuITilloraClient &a) {
        // The record before the change is A's own and only the new central control is B's. A check
        // of the old record alone would let this through, so the new values have to be checked as
        // well.
        const ZuDevicePtr before = a.getDeviceInfo(deviceA);
        ZuDevice after(*before);
        after.setCentralControlId(controlB);
        a.updateDevice(*before, after);
        return QString();
    }) << "";
    QTest::newRow("give A's device the key of B's") << Attempt([=](ZuITilloraClient &a) {
        // Here too the old record is A's and only the new key points at B's row.
        const ZuDevicePtr before = a.getDeviceInfo(deviceA);
        ZuDevice after(*before);
        after.setKeyGuid(deviceB);
        a.updateDevice(*before, after);
        return QString();
    }) << "";
    QTest::newRow("B's device by key") << Attempt([=](ZuITilloraClient &a) {
        // The bare session answers null for a device of B. The next row makes the same request
        // through the client, which reports that null as a failure.
        const DevicePtr device = FarmTestService::AsClient(&a)->getSessionProxy()->getDeviceInfo(deviceB.toString().toStdString());
        return device ? QStringLiteral("served") : QStringLiteral("null");
    }) << "null";
    QTest::newRow("B's device through the client") << Attempt([=](ZuITilloraClient &a) {
        // The expected prefix is six characters long. What follows it in the message is not part
        // of the comparison.
        return IceFailure([&] { a.getDeviceInfo(deviceB); }).left(6);
    }) << "服务器问题：";
    QTest::newRow("controllable devices of B's central control") << Attempt([=](ZuITilloraClient &a) {
        return count(a.getControlDevices(controlB, 0, 0).first);
    }) << "0";
    const auto answer = [](bool stored) { return stored ? QStringLiteral("stored") : QStringLiteral("refused"); };
    // One sample a device, at the given second.
    const auto samples = [](const QList<QUuid> &devices, int second) {
        QList<ZuDeviceDataPtr> list;
        for (const QUuid &device : devices)
            list.append(ZuDeviceDataPtr::create(device, 9.5, SensorDataType0, At(second)));
        return list;
    };
    QTest::newRow("samples of B's device") << Attempt([=](ZuITilloraClient &a) {
        return answer(a.insertDeviceDatas(samples({deviceB}, 30)));
    }) << "refused";
    // One foreign device refuses the whole batch. If A's sample were stored on its own, the answer
    // or the table snapshot in ownership() would differ.
    QTest::newRow("samples of A's and B's devices together") << Attempt([=](ZuITilloraClient &a) {
        return answer(a.insertDeviceDatas(samples({deviceA, deviceB}, 31)));
    }) << "refused";
    QTest::newRow("samples of a device nobody has") << Attempt([=](ZuITilloraClient &a) {
        return answer(a.insertDeviceDatas(samples({QUuid::createUuid()}, 32)));
    }) << "refused";
    QTest::newRow("log entry of B's device") << Attempt([=](ZuITilloraClient &a) {
        return answer(a.insertOperateLog(
            ZuOperateLogPtr::create(QUuid::createUuid(), deviceB, At(33), QStringLiteral("taken"))));
    }) << "refused";
    QTest::newRow("log entry of a device nobody has") << Attempt([=](ZuITilloraClient &a) {
        return answer(a.insertOperateLog(
            ZuOperateLogPtr::create(QUuid::createUuid(), QUuid::createUuid(), At(34), QStringLiteral("taken"))));
    }) << "refused";
}

// The answer alone would not show a write that happened in spite of a refusal, so the tables are
// compared before and after the attempt. This holds for the reading attempts too.
void TestTilloraFarm::ownership()
{
    QFETCH(Attempt, attempt);
    QFETCH(QString, answer);
    const QStringList before = AllRows();
    QCOMPARE(attempt(*m_a), answer);
    QCOMPARE(AllRows(), before);
    // B still has its rows.
    QCOMPARE(m_b->getDevices(m_service.Data().ownerB.key.toString(), 0, 0).first, 3);
}

void TestTilloraFarm::centralControlUnderItsOwnLogin()
{
    // B's central control B1 logs in under its own identifier, with a user row of its own that
    // owns no central control.
    FarmTestData &data = m_service.Data();
    // The login has to equal the CentralControlID stored for B1, so it is read from the database.
    // That match is what ties the session to B1's devices, as the new user's key owns no central
    // control.
    const QString identifier =
        data.Value(QStringLiteral("select CentralControlID from CentralControl where KeyGuid=?"),
                   {data.controlsB[0].toString()})
            .toString();
    const FarmTestData::User b1{QUuid::createUuid(), identifier, QStringLiteral("pw-B1")};
    // The values go in by position, so they follow the column order of UserInfo: key first, login
    // second and password fourth, with the other columns left empty.
    QVERIFY(data.Exec(QStringLiteral("insert into UserInfo values (?,?,?,?,?,?)"),
                      {b1.key.toString(), b1.login, QString(), b1.password, QString(), QString()}));
    const std::unique_ptr<ZuITilloraClient> control = m_service.Connected(b1);
    QVERIFY(control);

    // Its own devices: it reports samples and operations and lists what it controls.
    QCOMPARE(Keys(control->getControlDevices(data.controlsB[0], 0, 0).second),
             (QList<QUuid>{data.devicesB[0], data.devicesB[2]}));
    // The reported devices are the second and third of B. The second is not in the list of
    // controllable devices above, yet its sample is accepted, so reporting reaches further than
    // that list. Seconds 60 to 62 keep these rows apart from those that other tests count.
    QList<ZuDeviceDataPtr> reported;
    reported.append(ZuDeviceDataPtr::create(data.devicesB[1], 4.5, SensorDataType0, At(60)));
    reported.append(ZuDeviceDataPtr::create(data.devicesB[2], 5.5, SensorDataType1, At(61)));
    QVERIFY(control->insertDeviceDatas(reported));
    QVERIFY(control->insertOperateLog(
        ZuOperateLogPtr::create(QUuid::createUuid(), data.devicesB[2], At(62), QStringLiteral("开 'on'"))));
    // B, the farm's owner, sees them.
    QCOMPARE(m_b->getDeviceDatasByDevice(data.devicesB[1], At(59), At(70), zSampleDensity0, 0, 0).first, 1);
    QCOMPARE(m_b->getDeviceDatasByDevice(data.devicesB[2], At(59), At(70), zSampleDensity0, 0, 0).first, 1);
    QCOMPARE(m_b->getOperateLogsByDevice(data.devicesB[2], At(59), At(70), 0, 0).first, 1);

    // A's farm stays out of its reach.
    const QStringList before = AllRows();
    // The snapshot was taken after B1's own reports, so it already contains them, and the refused
    // calls that follow must leave it as it is.
    QCOMPARE(control->getControlDevices(data.controlsA[0], 0, 0).first, 0);
    QVERIFY(!control->insertDeviceDatas({ZuDeviceDataPtr::create(data.devicesA[0], 1.0, SensorDataType0, At(63))}));
    QVERIFY(!control->insertOperateLog(
        ZuOperateLogPtr::create(QUuid::createUuid(), data.devicesA[0], At(64), QStringLiteral("taken"))));
    QCOMPARE(AllRows(), before);
    KeepLog(control->toIClient()->getLog());
}

// The expected text is the operation and its number of rows, as in "insertDeviceDatas（3 行）" for a
// call with three samples. The number counts rows of the call, not lines in the log. A call that
// names one central control counts as one row.
void TestTilloraFarm::refusalLogged_data()
{
    QTest::addColumn<Attempt>("attempt");
    // What the error line names after the login; empty: no line.
    QTest::addColumn<QString>("logged");

    const FarmTestData &data = m_service.Data();
    const QUuid deviceB = data.devicesB[0];
    const QUuid controlB = data.controlsB[0];
    const QUuid controlA = data.controlsA[0];
    QTest::newRow("three samples of B's device") << Attempt([=](ZuITilloraClient &a) {
        QList<ZuDeviceDataPtr> samples;
        for (int second = 40; second < 43; ++second)
            samples.append(ZuDeviceDataPtr::create(deviceB, 9.5, SensorDataType0, At(second)));
        return QString::number(a.insertDeviceDatas(samples));
    }) << "insertDeviceDatas（3 行）";
    QTest::newRow("log entry of B's device") << Attempt([=](ZuITilloraClient &a) {
        return QString::number(a.insertOperateLog(
            ZuOperateLogPtr::create(QUuid::createUuid(), deviceB, At(43), QStringLiteral("taken"))));
    }) << "insertOperateLog（1 行）";
    QTest::newRow("controllable devices of B's central control") << Attempt([=](ZuITilloraClient &a) {
        return QString::number(a.getControlDevices(controlB, 0, 0).first);
    }) << "getControlDevices（1 行）";
    QTest::newRow("A's own controllable devices: served, not logged") << Attempt([=](ZuITilloraClient &a) {
        return QString::number(a.getControlDevices(controlA, 0, 0).first);
    }) << "";
}

// A refused call leaves one error line naming the login, the operation and its rows.
void TestTilloraFarm::refusalLogged()
{
    QFETCH(Attempt, attempt);
    QFETCH(QString, logged);
    // Cleared so that only lines of this attempt are counted. The attempt's result is ignored,
    // since ownership() already checks what refused calls return.
    m_capture.clear();
    attempt(*m_a);
    QStringList refusals;
    for (const QString &message : m_capture.messages(zulog::KindError)) {
        if (message.contains(QStringLiteral("调用被拒绝")))
            refusals.append(message);
    }
    // The served call must leave no refusal line at all, which shows that the line stems from the
    // refusal and not from the operation as such.
    if (logged.isEmpty()) {
        QVERIFY2(refusals.isEmpty(), qPrintable(refusals.join(QLatin1Char('\n'))));
        return;
    }
    // Exactly one line, even for the call with three samples. After the quoted login the operation
    // must follow directly, so the text searched for is “login”的 and then the expected name with
    // its row count.
    QCOMPARE(refusals.size(), 1);
    QVERIFY2(refusals[0].contains(QStringLiteral("“%1”的 %2").arg(m_service.Data().ownerA.login, logged)),
             qPrintable(refusals[0]));
}

// A flood of refusals writes a bounded number of lines, and then tells how many it left out.
void TestTilloraFarm::refusalLogIsBounded()
{
    // A log of the test's own with small limits, three lines in a window of two seconds, so that
    // the server's own refusals do not use up its allowance.
    ZuRefusalLog log(3, std::chrono::seconds(2));
    const auto lines = [this](const QString &part) {
        // Counts captured error messages that contain the given part; a message counts once
        // however often the part occurs in it.
        int found = 0;
        for (const QString &message : m_capture.messages(zulog::KindError))
            found += message.contains(part) ? 1 : 0;
        return found;
    };
    m_capture.clear();
    // Ten refusals in one window: three are written and seven are left out. The note about those
    // left out must not appear yet, because it is written only when a later window begins.
    for (int i = 0; i < 10; ++i)
        log.refused("flooder", "insertDeviceDatas", 1);
    // Set after the first refusal opened the window, so it expires no sooner than the window.
    const QDeadlineTimer windowOver(2000);
    QCOMPARE(lines(QStringLiteral("调用被拒绝")), 3);
    QCOMPARE(lines(QStringLiteral("未记入日志")), 0);

    // In the next window the count of those left out comes first.
    QTRY_VERIFY_WITH_TIMEOUT(windowOver.hasExpired(), 20000);
    // This refusal falls into a new window, so it writes two lines: first the summary of the
    // earlier window, then its own. The long limit on the wait above only leaves room for a slow
    // machine; the wait ends once the two seconds have passed.
    log.refused("flooder", "insertDeviceDatas", 1);
    QCOMPARE(lines(QStringLiteral("未记入日志")), 1);
    QString summary;
    for (const QString &message : m_capture.messages(zulog::KindError)) {
        if (message.contains(QStringLiteral("未记入日志")))
            summary = message;
    }
    // The number is read from the summary's text. Ten refusals less the three written make the
    // seven expected at least.
    const QRegularExpressionMatch leftOut = QRegularExpression(QStringLiteral("另有 (\\d+) 次")).match(summary);
    QVERIFY2(leftOut.hasMatch() && leftOut.captured(1).toInt() >= 7, qPrintable(summary));
    // Three lines from the first window and one from the second. The summary does not count here
    // because its wording lacks this phrase; if it gained it, the result would be five.
    QCOMPARE(lines(QStringLiteral("调用被拒绝")), 4);
}

void TestTilloraFarm::userInfo()
{
    const FarmTestData &data = m_service.Data();
    const ServerSessionPrx session = SessionOf(*m_a);
    const UserInfoPtr own = session->getUserInfo(data.ownerA.login.toStdString());
    QVERIFY(own);
    QCOMPARE(QString::fromStdString(own->keyGuid), data.ownerA.key.toString());
    QCOMPARE(QString::fromStdString(own->idCard), data.ownerA.login);
    // The row in the database holds A's password, but the server blanks it before answering, even
    // for the user's own record.
    QCOMPARE(QString::fromStdString(own->password), QString());
    QCOMPARE(QString::fromStdString(own->address), QStringLiteral("addr'ess"));
    // B's existing login and one that nobody has both give null, so the answer does not tell
    // whether a login exists.
    QVERIFY(!session->getUserInfo(data.ownerB.login.toStdString()));
    QVERIFY(!session->getUserInfo("nobody"));

    const ZuUserInfoPtr mine = m_a->getUserInfo(data.ownerA.login);
    QVERIFY(mine);
    QCOMPARE(mine->getTel(), QStringLiteral("tel-farmer'a"));
    QVERIFY(mine->getPassword().isEmpty());
    // The client turns the null answer into an exception, as it does for an unknown device.
    QVERIFY(IceFailure([&] { m_a->getUserInfo(data.ownerB.login); }).startsWith(QStringLiteral("服务器问题：")));
}

// The columns expected and delivered are separate because a false answer has two causes: C got the
// message and answered false, or it never reached C. targetAnswer sets what C's callback returns,
// so it has no influence in rows that address another login.
void TestTilloraFarm::relay_data()
{
    QTest::addColumn<bool>("toCentralControl");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("targetAnswer");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<bool>("delivered");

    // The length is given because the bytes include a zero, at which a constructor taking only the
    // text would stop. They are not valid UTF-8 either, so handling them as text would change
    // them.
    const QByteArray bytes("\x01\x00\xfe\xff", 4);
    QTest::newRow("to mobile") << false << "central'c" << "" << "" << bytes << true << true << true;
    QTest::newRow("to mobile, answer false") << false << "central'c" << "" << "" << bytes << false << false << true;
    QTest::newRow("to central control, a before b") << true << "central'c" << "a" << "b" << bytes << true << true << true;
    QTest::newRow("to central control, answer false")
        << true << "central'c" << "文本 'x'" << "b" << bytes << false << false << true;
    QTest::newRow("empty texts and bytes") << true << "central'c" << "" << "" << QByteArray() << true << true << true;
    QTest::newRow("the farm client's own callback answers false, mobile")
        << false << "farmer\"b" << "" << "" << bytes << true << false << false;
    QTest::newRow("the farm client's own callback answers false, central control")
        << true << "farmer\"b" << "a" << "b" << bytes << true << false << false;
    QTest::newRow("unknown login, mobile") << false << "nobody" << "" << "" << bytes << true << false << false;
    QTest::newRow("unknown login, central control") << true << "nobody" << "a" << "b" << bytes << true << false << false;
}

void TestTilloraFarm::relay()
{
    QFETCH(bool, toCentralControl);
    QFETCH(QString, target);
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(QByteArray, data);
    QFETCH(bool, targetAnswer);
    QFETCH(bool, expected);
    QFETCH(bool, delivered);

    const TestCallbackClientPtr inbox = m_c->callbackObject();
    inbox->setAnswer(targetAnswer);
    // The inbox keeps the messages of earlier rows, so the test compares the growth and then looks
    // at the last message.
    const int before = inbox->messages().size();
    // The number needs more than 32 bits, so cutting it on the way would show in the comparison
    // below.
    const qint64 number = 0x123456789LL;
    const bool answer = toCentralControl ? m_a->sendMessageToCentralControl(text1, target, text2, number, data)
                                         : m_a->sendMessageToMobile(target, number, data);
    QCOMPARE(answer, expected);
    const QList<TestCallbackClient::Message> messages = inbox->messages();
    QCOMPARE(messages.size(), before + (delivered ? 1 : 0));
    if (!delivered)
        return;
    // The target's login sits between the two texts in the call, so comparing both texts also
    // catches an exchange of arguments. Rows to a mobile leave both texts empty.
    const TestCallbackClient::Message &message = messages.last();
    QCOMPARE(message.toCentralControl, toCentralControl);
    QCOMPARE(message.text1, text1);
    QCOMPARE(message.text2, text2);
    QCOMPARE(message.number, number);
    QCOMPARE(message.data, data);
}

void TestTilloraFarm::unknownDeviceThrows()
{
    // The server answers null for a device it does not find. Using that null handle throws
    // NullHandleException in the client, which passes it on inside the ZuIceException, hence the
    // name in the message.
    const QString failure = IceFailure([this] { m_a->getDeviceInfo(QUuid::createUuid()); });
    QVERIFY2(failure.startsWith(QStringLiteral("服务器问题：")), qPrintable(failure));
    QVERIFY2(failure.contains(QStringLiteral("NullHandleException")), qPrintable(failure));
    // A text that is no key asks for the null key, which no device has.
    QVERIFY(!SessionOf(*m_a)->getDeviceInfo("no key"));
}

void TestTilloraFarm::failingQueryArrivesAsIceFailure()
{
    FarmTestData &data = m_service.Data();
    // Renaming the table makes the query fail in the database while the connection and the stored
    // rows stay intact.
    QVERIFY(data.Exec("alter table DeviceData rename to DeviceDataAway"));
    const QString failure = IceFailure([&] {
        m_a->getDeviceDatasByDevice(data.devicesA[0], At(0), At(10), zSampleDensity0, 0, 0);
    });
    // The table gets its name back before the message is checked, because a failing check returns
    // from the function and would leave the later tests without it.
    QVERIFY(data.Exec("alter table DeviceDataAway rename to DeviceData"));
    QVERIFY2(failure.startsWith(QStringLiteral("服务器问题：")), qPrintable(failure));
    QVERIFY2(failure.contains(QStringLiteral("查询失败")), qPrintable(failure));
    // The session goes on.
    QCOMPARE(m_a->getDeviceDatasByDevice(data.devicesA[0], At(0), At(10), zSampleDensity0, 0, 0).first, 9);
}

void TestTilloraFarm::sessionsAreConfined()
{
    // Through the router, a logged-in client reaches its own session and nothing else.
    const Ice::CommunicatorPtr routed = SessionOf(*m_a)->ice_getCommunicator();
    // The proxies below are made with A's communicator, so its calls travel through the router,
    // while the endpoint names the server's TCP port. The router would have to pass the call on
    // for it to arrive.
    const std::string server = ":tcp -h 127.0.0.1 -p " + std::to_string(m_service.ServerTcpPort());
    const FarmTestData &data = m_service.Data();

    // uncheckedCast makes no remote call, so the exception can only come from the operation inside
    // the check. A checked cast would already fail here.
    const Glacier2::PermissionsVerifierPrx verifier =
        Glacier2::PermissionsVerifierPrx::uncheckedCast(routed->stringToProxy("ZuTilloraServerSessionVerifier" + server));
    std::string reason;
    QVERIFY_EXCEPTION_THROWN(verifier->checkPermissions(data.ownerB.login.toStdString(), "guess", reason),
                             Ice::ObjectNotExistException);
    const Glacier2::SessionManagerPrx manager =
        Glacier2::SessionManagerPrx::uncheckedCast(routed->stringToProxy("ZuTilloraServerSessionManager" + server));
    QVERIFY_EXCEPTION_THROWN(manager->create(data.ownerB.login.toStdString(), nullptr), Ice::ObjectNotExistException);
    const ServerSessionPrx other = ServerSessionPrx::uncheckedCast(
        routed->stringToProxy(Ice::identityToString(SessionOf(*m_b)->ice_getIdentity()) + server));
    // B's session exists under this identity, so it is the confinement of A's session that makes
    // it appear absent.
    QVERIFY_EXCEPTION_THROWN(other->getDevices(data.ownerB.key.toString().toStdString(), 0, 0),
                             Ice::ObjectNotExistException);
    // The own session still answers.
    QCOMPARE(SessionOf(*m_a)->getDevices(data.ownerA.key.toString().toStdString(), 1, 1)->first, 12);
}

void TestTilloraFarm::strangersGetNothing_data()
{
    QTest::addColumn<std::string>("protocol");
    // The certificate pair the caller presents ("" for none).
    QTest::addColumn<std::string>("pair");
    // The server's transport takes the call, so that the server itself refuses it.
    QTest::addColumn<bool>("reachesServer");

    // All from 127.0.0.1, the router's own address. The SSL port is the router's: its handshake
    // takes the router's certificate alone.
    QTest::newRow("tcp") << std::string("tcp") << std::string() << true;
    QTest::newRow("ssl with the clients' certificate") << std::string("ssl") << std::string("c_rsa1024") << false;
    QTest::newRow("ssl with the server's certificate") << std::string("ssl") << std::string("s_rsa1024") << false;
    QTest::newRow("ssl without a certificate") << std::string("ssl") << std::string() << false;
    QTest::newRow("one udp datagram") << std::string("udp") << std::string() << true;
}

// The same attempts run over each transport: creating a session, trying a password and calling A's
// session by its identity. A usable session control is handed over so that create is not refused
// for the lack of one, which is the case routerWithoutSessionControl covers.
void TestTilloraFarm::strangersGetNothing()
{
    QFETCH(std::string, protocol);
    QFETCH(std::string, pair);
    QFETCH(bool, reachesServer);

    // A process on the router's address that is not the router, with a session control of its own.
    const Ice::CommunicatorPtr stranger = m_service.Communicator(pair);
    const CommunicatorGuard destroyed = Guard(stranger);
    const Glacier2::SessionControlPrx control = OwnControl(stranger);

    ZuTilloraServer *server = m_service.Server();
    const long port = protocol == "tcp" ? m_service.ServerTcpPort()
                                        : protocol == "ssl" ? m_service.ServerSslPort() : m_service.ServerUdpPort();
    const std::string at = ":" + protocol + " -h 127.0.0.1 -p " + std::to_string(port);
    const FarmTestData &data = m_service.Data();
    // Both values are taken before the first call, since the shared server already has sessions
    // and may have logged refusals in earlier rows.
    const std::size_t sessions = server->sessionCount();
    const int refusals = Count(server->getLog(), QStringLiteral("session refused: "));
    const Glacier2::SessionManagerPrx manager =
        Glacier2::SessionManagerPrx::uncheckedCast(stranger->stringToProxy("ZuTilloraServerSessionManager" + at));

    if (protocol == "udp") {
        // One oneway datagram; nothing answers it.
        SendDatagram(manager, "create", Ice::Normal, data.ownerB.login.toStdString(), control);
        // The sender learns nothing from a datagram, so the test waits for the server's log line.
        // Only once it is there has the datagram been handled, and only then does the unchanged
        // session count prove anything.
        QTRY_COMPARE(Count(server->getLog(), QStringLiteral("session refused: ")), refusals + 1);
        QCOMPARE(server->sessionCount(), sessions);
        return;
    }

    // No session.
    if (reachesServer)
        QVERIFY_EXCEPTION_THROWN(manager->create(data.ownerB.login.toStdString(), control),
                                 Glacier2::CannotCreateSessionException);
    else
        QVERIFY_EXCEPTION_THROWN(manager->create(data.ownerB.login.toStdString(), control), Ice::LocalException);
    QCOMPARE(server->sessionCount(), sessions);
    // A call that reaches the server adds one refusal. One that fails in the SSL handshake adds
    // none, which shows that the transport stopped it before the session manager.
    QCOMPARE(Count(server->getLog(), QStringLiteral("session refused: ")), refusals + (reachesServer ? 1 : 0));

    // No answer about the password: the right one and a wrong one get the same refusal.
    const Glacier2::PermissionsVerifierPrx verifier =
        Glacier2::PermissionsVerifierPrx::uncheckedCast(stranger->stringToProxy("ZuTilloraServerSessionVerifier" + at));
    if (reachesServer) {
        std::string right;
        std::string wrong;
        QVERIFY(!verifier->checkPermissions(data.ownerA.login.toStdString(), data.ownerA.password.toStdString(), right));
        QVERIFY(!verifier->checkPermissions(data.ownerA.login.toStdString(), "guess", wrong));
        // Equal reasons matter as much as the two false answers: a differing text would tell the
        // caller which password was right.
        QCOMPARE(right, wrong);
    } else {
        std::string reason;
        QVERIFY_EXCEPTION_THROWN(verifier->checkPermissions(data.ownerA.login.toStdString(),
                                                            data.ownerA.password.toStdString(), reason),
                                 Ice::LocalException);
    }

    // A's session, called by its identity, is not there.
    const ServerSessionPrx session =
        ServerSessionPrx::uncheckedCast(stranger->stringToProxy(Ice::identityToString(SessionOf(*m_a)->ice_getIdentity()) + at));
    // A caller that gets as far as the server is told that no such object exists, as for an
    // identity that was never used. Over SSL the call already fails while connecting, so only the
    // general LocalException can be expected.
    if (reachesServer)
        QVERIFY_EXCEPTION_THROWN(session->getDevices(data.ownerA.key.toString().toStdString(), 0, 0),
                                 Ice::ObjectNotExistException);
    else
        QVERIFY_EXCEPTION_THROWN(session->getDevices(data.ownerA.key.toString().toStdString(), 0, 0),
                                 Ice::LocalException);
    // Through the router it still answers.
    QCOMPARE(SessionOf(*m_a)->getDevices(data.ownerA.key.toString().toStdString(), 1, 1)->first, 12);
}

void TestTilloraFarm::passwordNeverCrossesInClear()
{
    // A router whose verifier calls pass a relay that keeps every byte, as a capture on loopback.
    zutest::ZuTestTcpTap tap(static_cast<quint16>(m_service.ServerSslPort()));
    // Listening comes first because the router's settings need the port that the relay was given.
    // The path is then client, this router, relay and the server's SSL port.
    QVERIFY(tap.Listen());
    zutest::ZuTestGlacierRouter router;
    zutest::ZuTestGlacierRouter::Settings settings = m_service.RouterSettings();
    settings.verifierPort = tap.ListeningPort();
    QString error;
    QVERIFY2(router.Start(settings, &error), qPrintable(error));

    const FarmTestData::User &user = m_service.Data().ownerA;
    std::unique_ptr<ZuITilloraClient> client = m_service.Client(user.login, user.password, router.ClientPort());
    QVERIFY(client->toIClient()->initialize());
    QCOMPARE(client->getCentralControls(user.key.toString(), 0, 0).first, 2);
    KeepLog(client->toIClient()->getLog());
    // The client goes first, then the router and the relay, so the bytes are read after traffic
    // has ended and include those of the logout.
    client.reset();
    router.Stop();
    tap.Stop();

    const QByteArray captured = tap.Captured();
    // Together with the check of the first bytes, this keeps the searches below from passing on an
    // empty capture. In TLS, 0x16 marks a handshake record and 0x03 is the major version; an
    // unencrypted Ice connection would start with the letters IceP.
    QVERIFY(tap.Connections() >= 1);
    // A TLS handshake record opened the connection; neither login nor password is in it.
    QVERIFY(captured.startsWith(QByteArray("\x16\x03", 2)));
    QVERIFY(!captured.contains(user.password.toUtf8()));
    QVERIFY(!captured.contains(user.login.toUtf8()));
}

void TestTilloraFarm::relaySkipsGoneCallbacks_data()
{
    QTest::addColumn<bool>("unknownToRouter");
    QTest::newRow("the router no longer knows the callback") << true;
    QTest::newRow("nothing listens where it points") << false;
}

void TestTilloraFarm::relaySkipsGoneCallbacks()
{
    QFETCH(bool, unknownToRouter);

    const FarmTestData &data = m_service.Data();
    const ZuFarmPushStorePtr store = ZuFarmPushStore::instance();
    // The push store belongs to the process, and the server runs in it, so the test can read C's
    // live entry and borrow its callback proxy and communicator.
    const ZuFarmPushStore::PushEntry live = store->find(data.centralC.login.toStdString());
    const Ice::CommunicatorPtr communicator = live.callback->ice_getCommunicator();
    CallbackClientPrx gone;
    if (unknownToRouter) {
        // Only the name changes. Category and endpoints stay those of C's live callback, so the
        // call does reach the router and fails behind it.
        Ice::Identity identity = live.callback->ice_getIdentity();
        identity.name = "gone";
        gone = CallbackClientPrx::uncheckedCast(live.callback->ice_identity(identity));
    } else {
        // A port that was just found free: connecting to it fails, so this row covers a callback
        // whose address is dead.
        gone = CallbackClientPrx::uncheckedCast(
            communicator->stringToProxy("gone:tcp -h 127.0.0.1 -p " + std::to_string(zutest::FreePort())));
    }
    // D's first entry was left by a session whose callback is gone; D then logs in again.
    const std::string login = data.mobileD.login.toStdString();
    // Pushed before D logs in, so that the dead entry is there first and the relay has to get past
    // it to reach D's live session.
    store->push(login, ServerSessionPrx::uncheckedCast(communicator->stringToProxy("gone:tcp -h 127.0.0.1 -p 1")),
                gone);
    std::unique_ptr<TestGlacierClient> d = m_service.Peer(data.mobileD);
    QVERIFY(d);

    // The relay reaches D's session at once, and the dead entry is gone.
    QVERIFY(m_a->sendMessageToMobile(data.mobileD.login, 5, "fresh"));
    // One message, so passing over the dead entry did not deliver the text twice.
    QCOMPARE(d->callbackObject()->messages().size(), 1);
    QCOMPARE(d->callbackObject()->messages()[0].data, QByteArray("fresh"));
    // The relay itself cleaned up: the store no longer has an entry with the dead callback's
    // identity.
    for (const ZuFarmPushStore::PushEntry &entry : store->entries())
        QVERIFY(entry.callback->ice_getIdentity() != gone->ice_getIdentity());
    KeepLog(d->getLog());
}

void TestTilloraFarm::foreignCallbackNeverCalled_data()
{
    // What the callback names besides (or instead of) the router's server endpoints.
    QTest::addColumn<QString>("form");
    QTest::newRow("a listener on the router's address") << "listener";
    QTest::newRow("the router's server host and transport, another port") << "other port";
    QTest::newRow("the router's server endpoints and a listener") << "both";
    QTest::newRow("an adapter id, no endpoints") << "indirect";
}

void TestTilloraFarm::foreignCallbackNeverCalled()
{
    QFETCH(QString, form);

    // Where the callback points; the server must never connect there.
    QTcpServer listener;
    // Port 0 lets the system choose a free port, which the callbacks below then name.
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    const std::string port = std::to_string(listener.serverPort());

    // D logs in through the router with a communicator of its own and gives its session a callback
    // of its choice.
    const FarmTestData &data = m_service.Data();
    const Ice::CommunicatorPtr bare = m_service.Communicator("c_rsa1024");
    const CommunicatorGuard destroyed = Guard(bare);
    // This communicator has no default router, so the router is set on the session proxy by
    // ice_router. The callback proxies can then be built freely, without a client class choosing
    // their endpoints.
    const Glacier2::RouterPrx router = Glacier2::RouterPrx::uncheckedCast(bare->stringToProxy(
        "ZuTilloraRouter/router:ssl -p " + std::to_string(m_service.Router().ClientPort()) + " -h 127.0.0.1"));
    const ServerSessionPrx session = ServerSessionPrx::uncheckedCast(
        router->createSession(data.mobileD.login.toStdString(), data.mobileD.password.toStdString())
            ->ice_router(router));
    // The category is the one the router assigned to this client, so the identity is a proper one
    // and the endpoints are what is left to refuse.
    const Ice::Identity identity{"callback", router->getCategoryForClient()};
    const Ice::ObjectPrx routers = router->getServerProxy()->ice_identity(identity);
    const Ice::ObjectPrx listening = bare->stringToProxy("x:tcp -h 127.0.0.1 -p " + port)->ice_identity(identity);
    Ice::ObjectPrx callback = listening;
    if (form == "other port") {
        Ice::EndpointSeq endpoints;
        // Appending a second -p to the text of a router endpoint replaces its port while host and
        // transport stay the same. A check that looked only at those two would accept the result.
        for (const Ice::EndpointPtr &endpoint : routers->ice_getEndpoints())
            endpoints.push_back(bare->stringToProxy("x:" + endpoint->toString() + " -p " + port)->ice_getEndpoints()[0]);
        callback = routers->ice_endpoints(endpoints);
    } else if (form == "both") {
        Ice::EndpointSeq endpoints = routers->ice_getEndpoints();
        // The router's own endpoints come first and the listener last, so looking at the first
        // endpoint would not be enough.
        endpoints.push_back(listening->ice_getEndpoints()[0]);
        callback = routers->ice_endpoints(endpoints);
    } else if (form == "indirect") {
        // This proxy has an adapter id in place of endpoints, so it names no address that could be
        // compared with the router's.
        callback = bare->stringToProxy("x@FarmCallbacks")->ice_identity(identity);
    }

    ZuTilloraServer *server = m_service.Server();
    const int refusals = Count(server->getLog(), QStringLiteral("callback refused: "));
    // The refusal does not come back as an exception; it shows in the server's log and in the
    // missing store entry, both checked below.
    session->setCallback(CallbackClientPrx::uncheckedCast(callback));

    // A relay to D finds no callback of D's, and nothing connected to the listener.
    bool relayed = true;
    // relayed starts as true so that an exception leaves it true and fails the check below. The
    // only passing outcome is a relay that returns false.
    try {
        relayed = m_a->sendMessageToMobile(data.mobileD.login, 1, "scan");
    } catch (const zuice::ZuIceException &) {
        // A server that called the listener fails the relay, or times it out.
    }
    // No waiting is needed: the relay has returned, so a connection made during it would already
    // be queued at the listener.
    QVERIFY(!listener.waitForNewConnection(0));
    QVERIFY(!relayed);
    QCOMPARE(Count(server->getLog(), QStringLiteral("callback refused: ")), refusals + 1);
    for (const ZuFarmPushStore::PushEntry &entry : ZuFarmPushStore::instance()->entries())
        QVERIFY(entry.name != data.mobileD.login.toStdString());
    // Destroying the communicator at the end of the function does not log D out by itself, so the
    // session is ended here, and no session of D remains for the next tests.
    session->destroy();
}

// The rows are the ways a server can be told who its router is: by certificate subject and
// address, by address alone, or not at all. The refusal of datagrams must depend on none of them.
void TestTilloraFarm::datagramsRefusedInEveryMode_data()
{
    QTest::addColumn<QStringList>("routerAddresses");
    QTest::addColumn<QString>("routerSubject");
    QTest::newRow("the router's certificate and address") << QStringList{"127.0.0.1"} << "CN=ZuTilloraRouter";
    QTest::newRow("the router's address only") << QStringList{"127.0.0.1"} << "";
    QTest::newRow("neither") << QStringList() << "";
}

void TestTilloraFarm::datagramsRefusedInEveryMode()
{
    QFETCH(QStringList, routerAddresses);
    QFETCH(QString, routerSubject);

    std::vector<std::string> addresses;
    for (const QString &address : routerAddresses)
        addresses.push_back(address.toStdString());
    // Free ports keep this server apart from the shared one. CreateServer takes the UDP port
    // second and the SSL port third, and the endpoints in this test and the next rely on that
    // order.
    const QList<quint16> ports = zutest::FreePorts(3);
    std::unique_ptr<zuice::ZuISever> made(ZuServerClientCreator::CreateServer(
        "127.0.0.1", ports[0], ports[1], ports[2], 4, "127.0.0.1", 0, m_service.SqlHost(), m_service.DatabaseName(),
        QString(), QString(), addresses, routerSubject.toStdString()));
    // The unique_ptr keeps the ownership; this pointer only gives access to members that the
    // ZuISever interface is not used for here.
    ZuTilloraServer *server = dynamic_cast<ZuTilloraServer *>(made.get());
    QVERIFY2(server->initialize(), server->getLog().c_str());

    // From 127.0.0.1, the router's address: a session for B, and B's password tried, each in one
    // datagram to the server's UDP port.
    const Ice::CommunicatorPtr stranger = m_service.Communicator("");
    const CommunicatorGuard destroyed = Guard(stranger);
    const std::string at = ":udp -h 127.0.0.1 -p " + std::to_string(ports[1]);
    const FarmTestData &data = m_service.Data();
    SendDatagram(stranger->stringToProxy("ZuTilloraServerSessionManager" + at), "create", Ice::Normal,
                 data.ownerB.login.toStdString(), OwnControl(stranger));
    SendDatagram(stranger->stringToProxy("ZuTilloraServerSessionVerifier" + at), "checkPermissions",
                 Ice::Idempotent, data.ownerB.login.toStdString(), data.ownerB.password.toStdString());

    const QString refused = QStringLiteral("over udp is not a router: a router never sends datagrams");
    // The two datagrams may arrive in either order, so the test waits for their common count. The
    // reason names the transport and is the same for each row, although two of the rows list the
    // sender's address as the router's.
    QTRY_COMPARE(Count(server->getLog(), refused), 2);
    QCOMPARE(server->sessionCount(), std::size_t(0));
    KeepLog(server->getLog());
}

void TestTilloraFarm::routerAddressesAndSharedStore()
{
    // A second server whose router calls from 127.0.0.2, in the same process.
    const QList<quint16> ports = zutest::FreePorts(3);
    std::unique_ptr<zuice::ZuISever> server(ZuServerClientCreator::CreateServer(
        "127.0.0.1", ports[0], ports[1], ports[2], 4, "127.0.0.1", 0, m_service.SqlHost(), m_service.DatabaseName(),
        QString(), QString(), {"127.0.0.2"}));
    QVERIFY2(server->initialize(), server->getLog().c_str());
    zutest::ZuTestGlacierRouter router;
    zutest::ZuTestGlacierRouter::Settings settings = m_service.RouterSettings(ports[2]);
    settings.sourceAddress = QStringLiteral("127.0.0.2");
    // Callbacks name the router's server endpoints, which must lie on its addresses too.
    settings.serverEndpoints = QStringLiteral("ssl -h 127.0.0.2");
    QString error;
    QVERIFY2(router.Start(settings, &error), qPrintable(error));

    const FarmTestData &data = m_service.Data();
    std::unique_ptr<TestGlacierClient> d = m_service.Peer(data.mobileD, router.ClientPort());
    QVERIFY(d);

    // Both servers share the process's push store: A, on the first, reaches D on the second.
    QVERIFY(m_a->sendMessageToMobile(data.mobileD.login, 7, "hello"));
    // One message only: sharing the store must not make both servers deliver it.
    QCOMPARE(d->callbackObject()->messages().size(), 1);
    QCOMPARE(d->callbackObject()->messages()[0].data, QByteArray("hello"));

    // Past the router, from 127.0.0.1 with the router's own certificate, neither the verifier nor
    // the session manager answers: the address is not the router's.
    const Ice::CommunicatorPtr direct = m_service.Communicator("router");
    const std::string endpoint = ":ssl -h 127.0.0.1 -p " + std::to_string(ports[2]);
    std::string reason;
    const Glacier2::PermissionsVerifierPrx verifier =
        Glacier2::PermissionsVerifierPrx::uncheckedCast(direct->stringToProxy("ZuTilloraServerSessionVerifier" + endpoint));
    // The password is right, so the refusal can only come from the caller's address. The verifier
    // refuses by returning false, while the session manager below refuses with an exception.
    QVERIFY(!verifier->checkPermissions(data.ownerA.login.toStdString(), data.ownerA.password.toStdString(), reason));
    const Glacier2::SessionManagerPrx manager =
        Glacier2::SessionManagerPrx::uncheckedCast(direct->stringToProxy("ZuTilloraServerSessionManager" + endpoint));
    QVERIFY_EXCEPTION_THROWN(manager->create(data.ownerA.login.toStdString(), nullptr),
                             Glacier2::CannotCreateSessionException);
    direct->destroy();

    // D and the router go first, so the server is stopped without callers. Its log has to be read
    // before the reset, which leaves the pointer null.
    d.reset();
    router.Stop();
    KeepLog(server->getLog());
    server.reset();
    // The second server's sessions left the store with it.
    for (const ZuFarmPushStore::PushEntry &entry : ZuFarmPushStore::instance()->entries())
        QVERIFY(entry.name != data.mobileD.login.toStdString());
}

void TestTilloraFarm::routerWithoutSessionControl()
{
    zutest::ZuTestGlacierRouter router;
    zutest::ZuTestGlacierRouter::Settings settings = m_service.RouterSettings();
    // Without server endpoints, glacier2router has no adapter for calls from servers and passes a
    // null session control to create. The server could not confine such a session, so it refuses
    // it although login and password are right.
    settings.extra.insert(QStringLiteral("Glacier2.Server.Endpoints"), QString());
    QString error;
    QVERIFY2(router.Start(settings, &error), qPrintable(error));

    // Cleared so that the refusal found below belongs to this login and not to an earlier test.
    m_capture.clear();
    std::unique_ptr<ZuITilloraClient> client =
        m_service.Client(m_service.Data().ownerA.login, m_service.Data().ownerA.password, router.ClientPort());
    QVERIFY(!client->toIClient()->initialize());
    KeepLog(client->toIClient()->getLog());
    // A failed initialize could also mean an unreachable router. The error line shows that the
    // login got as far as the server's session manager and was turned down there.
    bool logged = false;
    for (const QString &message : m_capture.messages(zulog::KindError))
        logged = logged || message.contains(QStringLiteral("会话被拒绝"));
    QVERIFY(logged);
}

void TestTilloraFarm::serverOwnsItsDatabase()
{
    // Declared before the server so that it outlives both databases, whose destructors count into
    // it.
    std::atomic<int> destroyed{0};
    const QList<quint16> ports = zutest::FreePorts(3);
    // Handed over as a raw pointer: from CreateServer on, the server deletes it, and the test must
    // not.
    CountingFarmDatabase *first = new CountingFarmDatabase(destroyed);
    std::unique_ptr<zuice::ZuISever> made(ZuServerClientCreator::CreateServer(
        "127.0.0.1", ports[0], ports[1], ports[2], 2, "127.0.0.1", 0, first));
    ZuTilloraServer *server = dynamic_cast<ZuTilloraServer *>(made.get());
    QVERIFY(server);
    QVERIFY(server->getDataBase() == first);
    QVERIFY(server->initialize());

    CountingFarmDatabase *second = new CountingFarmDatabase(destroyed);
    // The server is already initialized, so this replaces the database of a running one. The first
    // is destroyed at once, which makes the count 1, and the second goes with the server, which
    // makes it 2. A count above 2 would mean a double delete.
    server->setDataBase(second);
    QCOMPARE(destroyed.load(), 1);
    QVERIFY(server->getDataBase() == second);
    made.reset();
    QCOMPARE(destroyed.load(), 2);
}

void TestTilloraFarm::secretsNeverLogged()
{
    QStringList logs = m_logs;
    for (const zutest::ZuTestLogCapture::Entry &entry : m_capture.entries())
        logs << entry.message;
    // These clients, the server and the router are still alive, so their logs are read directly,
    // while m_logs holds those kept by KeepLog.
    logs << QString::fromStdString(m_service.Server()->getLog()) << m_service.Router().Output()
         << QString::fromStdString(m_a->toIClient()->getLog()) << QString::fromStdString(m_b->toIClient()->getLog())
         << QString::fromStdString(m_c->getLog());
    const FarmTestData &data = m_service.Data();
    for (const FarmTestData::User &user : {data.ownerA, data.ownerB, data.centralC, data.mobileD}) {
        for (const QString &log : logs) {
            // An empty text is contained in any string, so the four users need a login and a
            // password that are not empty for these checks to mean anything.
            QVERIFY2(!log.contains(user.login), qPrintable(log));
            QVERIFY2(!log.contains(user.password), qPrintable(log));
        }
    }
}

// Runs the tests with a QCoreApplication, without a display. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTilloraFarm)
#include "tst_tillora_farm.moc"
