/*
 * Runs the session server base, its Ice clients and a Glacier2 router against each other on
 * loopback ports. The tests cover starting and failing to start, calls in several delivery modes,
 * idle connections, the form of proxies, and which callers may use the two Glacier2 objects. Port
 * lists are in the order TCP, UDP, SSL for server and client alike. The certificate folder and one
 * plain communicator are made in initTestCase and shared, while servers, clients and routers
 * belong to a single test. A server has to be set up before initialize() or Start(), and most
 * checks then read its log.
 */
#include "TestGlacierClient.h"
#include "ZuAIceClient.h"
#include "ZuAServer.h"
#include "ZuIceException.h"
#include "ZuIceRuntime.h"
#include "ZuPingPang.h"
#include "ZuTestCerts.h"
#include "ZuTestGlacierRouter.h"
#include "ZuTestSessionServer.h"
#include "ZuTestSupport.h"
#include "ZuTestTcpTap.h"

#include <Glacier2/Glacier2.h>
#include <Ice/Ice.h>

#include <QTcpServer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

// Lets QTest hold these types in data columns.
Q_DECLARE_METATYPE(zuice::DeliveryMode)
Q_DECLARE_METATYPE(std::string)

namespace {

// A plain server of the session base on 127.0.0.1 that adds nothing to its adapter.
class PlainServer : public zuice::ZuAServer
{
public:
    explicit PlainServer(const QList<quint16> &ports)
        : zuice::ZuAServer("Plain", "127.0.0.1", ports.at(0), ports.at(1), ports.at(2), 4)
    {
    }

    // extra is looked at only here, so it must be set before initialize() to be served.
    void onCreateAdapter(Ice::ObjectAdapterPtr adapter) override
    {
        ++adapters;
        if (extra)
            registerAdapter(adapter, extra, "extra");
    }

    // Counts the adapters handed to onCreateAdapter; one start is expected to give exactly one.
    int adapters = 0;
    // Served as "extra" when set.
    Ice::ObjectPtr extra;
};

// An echo that takes its time: ping waits as many milliseconds as its message says, then answers
// the message. Counts its runs.
class SlowEcho : public zuice::PingPang
{
public:
    // The message must be a decimal number, as std::stoi throws on anything else. The sleep holds
    // the thread that runs the call, so the caller hears nothing until it ends.
    std::string ping(const std::string &msg, const Ice::Current &) override
    {
        ++runs;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(msg)));
        return msg;
    }

    // Atomic because Ice's threads raise it while the test thread reads it.
    std::atomic<int> runs{0};
};

// Makes _createProxy reachable, so that a test can inspect a proxy or call an object other than
// the one ping() uses.
class ProxyClient : public zuice::ZuAIceClient
{
public:
    ProxyClient(const QList<quint16> &ports, zuice::DeliveryMode mode, int timeout)
        : zuice::ZuAIceClient("127.0.0.1", ports.at(0), ports.at(1), ports.at(2), mode, timeout)
    {
    }

    Ice::ObjectPrx proxy(const std::string &identity) const { return _createProxy(identity); }
};

int Count(const std::string &text, const QString &part)
{
    return QString::fromStdString(text).count(part);
}

} // namespace

class TestZuIceServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startsAndLogsReady();
    void portInUse();
    void initializeTwice();
    void ping_data();
    void ping();
    void connectionNeverTakenIsMadeAgain();
    void longCallAnswered_data();
    void longCallAnswered();
    void proxyForm_data();
    void proxyForm();
    void glacierObjects_data();
    void glacierObjects();
    void callbackProperty();
    void routerAllowList_data();
    void routerAllowList();
    void routerCertificate_data();
    void routerCertificate();
    void routerSubjectNoName();

private:
    // Must outlive the routers and communicators that load certificates from it, so it goes last
    // in cleanupTestCase.
    std::unique_ptr<zutest::ZuTestCertsFolder> m_folder;
    Ice::CommunicatorPtr m_raw;
};

void TestZuIceServer::initTestCase()
{
    m_folder = std::make_unique<zutest::ZuTestCertsFolder>();
    QVERIFY2(m_folder->IsValid(), qPrintable(m_folder->Error()));
    // Made without properties, so it has no SSL set up and serves for direct calls over TCP. These
    // bypass the client class, and the tests see Ice's own exceptions.
    m_raw = Ice::initialize();
}

void TestZuIceServer::cleanupTestCase()
{
    // Still null when the certificate check in initTestCase failed. A communicator has to be
    // destroyed explicitly; dropping the last reference is not enough.
    if (m_raw)
        m_raw->destroy();
    m_folder.reset();
}

void TestZuIceServer::startsAndLogsReady()
{
    PlainServer server(zutest::FreePorts(3));
    QVERIFY(server.initialize());
    QCOMPARE(server.adapters, 1);
    const QString log = QString::fromStdString(server.getLog());
    // endsWith, not contains: the ready text must be the last entry of a good start.
    QVERIFY2(log.endsWith(QStringLiteral("Ready to receive requests.\r\n")), qPrintable(log));
}

void TestZuIceServer::portInUse()
{
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    QList<quint16> ports = zutest::FreePorts(3);
    // Only the TCP port is taken. The other two are free, so the start fails on this one endpoint.
    ports[0] = taken.serverPort();
    PlainServer server(ports);
    // A failed start is reported by the return value and the log, not by an exception.
    QVERIFY(!server.initialize());
    const QString log = QString::fromStdString(server.getLog());
    QVERIFY2(log.contains("Address already in use"), qPrintable(log));
    QVERIFY(!log.contains("Ready to receive requests."));
    QVERIFY(log.endsWith("\r\n"));
    // Nothing of the failed start serves: the UDP and SSL ports are free again.
    QTcpServer ssl;
    QVERIFY(ssl.listen(QHostAddress::LocalHost, ports[2]));
}

void TestZuIceServer::initializeTwice()
{
    const QList<quint16> ports = zutest::FreePorts(3);
    PlainServer server(ports);
    QVERIFY(server.initialize());
    // The second call has to succeed on the very ports that the first start took. The ping below
    // shows that the server still answers after it.
    QVERIFY(server.initialize());
    // A new log for the new start.
    QCOMPARE(Count(server.getLog(), "Ready to receive requests."), 1);
    ProxyClient client(ports, zuice::DeliveryTwoway, 5000);
    QVERIFY(client.initialize());
    QCOMPARE(QString::fromStdString(client.ping("again")), QStringLiteral("again_tovi"));
}

void TestZuIceServer::ping_data()
{
    QTest::addColumn<zuice::DeliveryMode>("mode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("serverRuns");
    // The answer, or "" when the call ends in ZuIceException.
    QTest::addColumn<QString>("expected");

    // Even an empty message is answered with "_tovi", so an empty expected value can safely stand
    // for "ends in an exception".
    QTest::newRow("twoway") << zuice::DeliveryTwoway << "hello" << true << "hello_tovi";
    QTest::newRow("twoway secure") << zuice::DeliveryTwowaySecure << "hello" << true << "hello_tovi";
    QTest::newRow("empty message") << zuice::DeliveryTwoway << "" << true << "_tovi";
    QTest::newRow("chinese message") << zuice::DeliveryTwoway << "你好" << true << "你好_tovi";
    // ping returns a value, which a oneway or datagram call cannot bring back. The server runs in
    // these rows, so the mode alone is the cause of the exception.
    QTest::newRow("oneway") << zuice::DeliveryOneway << "hello" << true << "";
    QTest::newRow("datagram") << zuice::DeliveryDatagram << "hello" << true << "";
    QTest::newRow("server stopped") << zuice::DeliveryTwoway << "hello" << false << "";
}

void TestZuIceServer::ping()
{
    QFETCH(zuice::DeliveryMode, mode);
    QFETCH(QString, message);
    QFETCH(bool, serverRuns);
    QFETCH(QString, expected);

    const QList<quint16> ports = zutest::FreePorts(3);
    PlainServer server(ports);
    // In the stopped row the server object exists but is never initialized, so nothing listens on
    // its ports.
    if (serverRuns)
        QVERIFY(server.initialize());
    ProxyClient client(ports, mode, 5000);
    // Succeeds without a server too: a missing server shows only when a call is made.
    QVERIFY(client.initialize());
    if (!expected.isEmpty()) {
        QCOMPARE(QString::fromStdString(client.ping(message.toStdString())), expected);
        return;
    }
    try {
        client.ping(message.toStdString());
        QFAIL("no exception");
    } catch (const zuice::ZuIceException &e) {
        // The oneway, datagram and stopped rows must all give the same opening words, whatever
        // went wrong underneath.
        QVERIFY2(e.message().startsWith(QStringLiteral("服务器问题：")), qPrintable(e.message()));
    }
}

// A server whose queue of connections to accept was full when the client's last handshake packet
// came has not taken the connection, though the client's side is made: the client hears nothing
// until it gives that connection up. The call makes another within its time.
void TestZuIceServer::connectionNeverTakenIsMadeAgain()
{
    const QList<quint16> ports = zutest::FreePorts(3);
    PlainServer server(ports);
    QVERIFY(server.initialize());
    // Stands between client and server on the TCP port. The first connection is held, and the next
    // one goes through to the server.
    zutest::ZuTestTcpTap relay(ports.at(0));
    relay.HoldFirst(1);
    QVERIFY(relay.Listen());
    // Plain TCP only: the secure endpoint refuses, as a port nobody listens on does.
    const QList<quint16> unused = zutest::FreePorts(1);
    // With a working SSL endpoint the call could be answered without the relay, and the count
    // below would prove nothing. The 3000 ms must cover both the silent connection and the second
    // attempt.
    ProxyClient client({relay.ListeningPort(), ports.at(1), unused.at(0)}, zuice::DeliveryTwoway, 3000);
    QVERIFY(client.initialize());
    try {
        QCOMPARE(QString::fromStdString(client.ping("again")), QStringLiteral("again_tovi"));
    } catch (const zuice::ZuIceException &e) {
        QFAIL(qPrintable(e.message()));
    }
    // The held connection and the one that brought the answer; more would mean needless retries.
    QCOMPARE(relay.Connections(), 2);
}

void TestZuIceServer::longCallAnswered_data()
{
    QTest::addColumn<zuice::DeliveryMode>("mode");
    QTest::newRow("tcp") << zuice::DeliveryTwoway;
    QTest::newRow("ssl") << zuice::DeliveryTwowaySecure;
}

// A call that runs for longer than the idle bound keeps its connection: the call in progress is
// activity, though nothing crosses the connection meanwhile.
void TestZuIceServer::longCallAnswered()
{
    QFETCH(zuice::DeliveryMode, mode);
    const QList<quint16> ports = zutest::FreePorts(3);
    PlainServer server(ports);
    // In seconds, and set before initialize(). A short bound keeps the test short.
    server.setIdleBound(1);
    // The test keeps its own handle, so it can read runs after the call.
    const IceUtil::Handle<SlowEcho> slow = new SlowEcho;
    server.extra = slow;
    QVERIFY(server.initialize());
    // The time-out is far above the 2.5 seconds the call takes, so only the idle bound could end
    // it early.
    ProxyClient client(ports, mode, 30000);
    QVERIFY(client.initialize());
    // An unchecked cast makes no remote call, so the slow ping is the first thing to use the
    // connection.
    const zuice::PingPangPrx echo = zuice::PingPangPrx::uncheckedCast(client.proxy("extra"));

    // Twice the bound and a half.
    const std::string lasting = std::to_string(server.idleBound() * 2500);
    std::string answer;
    try {
        // With a bound of 1 the message is "2500": the echo sleeps for 2500 ms and returns the
        // same text.
        answer = echo->ping(lasting);
    } catch (const Ice::Exception &e) {
        QFAIL(qPrintable(QString::fromStdString(zuice::ZuIceRuntime::describe(e))));
    }
    QCOMPARE(answer, lasting);
    // Run once: the connection was never lost under the call, so Ice never sent it again.
    QCOMPARE(slow->runs.load(), 1);
    // Idle once the call is answered, the connection is closed all the same.
    const Ice::ConnectionPtr connection = echo->ice_getCachedConnection();
    // ice_getCachedConnection() returns the connection the proxy already uses and makes no new
    // one. Asking for a fresh connection would hide whether the old one is closed.
    QVERIFY(connection);
    const auto closed = [&connection] {
        try {
            // Throws the reason for the closing once the connection is closed, and does nothing
            // while it is open. It sends nothing, so the polling does not itself keep the
            // connection busy.
            connection->throwException();
            return false;
        } catch (const Ice::LocalException &) {
            return true;
        }
    };
    // The server closes the connection in its own time, so this polls. 15 seconds is a generous
    // ceiling over a bound of one second.
    QTRY_VERIFY_WITH_TIMEOUT(closed(), 15000);
}

void TestZuIceServer::proxyForm_data()
{
    QTest::addColumn<zuice::DeliveryMode>("mode");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<bool>("secure");
    QTest::addColumn<bool>("twoway");

    // A time-out of 0 means that the client sets none on the proxy.
    QTest::newRow("twoway, no time-out") << zuice::DeliveryTwoway << 0 << false << true;
    QTest::newRow("secure, 5000") << zuice::DeliveryTwowaySecure << 5000 << true << true;
    QTest::newRow("batch oneway secure") << zuice::DeliveryBatchOnewaySecure << 5000 << true << false;
    QTest::newRow("batch datagram") << zuice::DeliveryBatchDatagram << 0 << false << false;
}

void TestZuIceServer::proxyForm()
{
    QFETCH(zuice::DeliveryMode, mode);
    QFETCH(int, timeout);
    QFETCH(bool, secure);
    QFETCH(bool, twoway);

    // The ports are fixed because nothing connects to them: the calls below only read the proxy's
    // local settings. initialize() is still needed before a proxy can be made.
    ProxyClient client({4001, 4002, 4003}, mode, timeout);
    QVERIFY(client.initialize());
    const Ice::ObjectPrx proxy = client.proxy("zupingpang");
    QCOMPARE(proxy->ice_isSecure(), secure);
    QCOMPARE(proxy->ice_isTwoway(), twoway);
    if (timeout) {
        QCOMPARE(proxy->ice_getInvocationTimeout(), timeout);
        // The one client setting goes to two places in Ice: the time for a whole invocation and
        // the time-out of the connection.
        QCOMPARE(proxy->ice_getTimeout(), IceUtil::Optional<Ice::Int>(timeout));
    } else {
        // The proxy keeps Ice's own time-outs.
        QCOMPARE(proxy->ice_getInvocationTimeout(), -1);
        // Unset, which is not the same as 0. The -1 above is Ice's value for an invocation without
        // a limit.
        QVERIFY(!proxy->ice_getTimeout());
    }
    // TCP, then SSL, then UDP.
    const QString text = QString::fromStdString(proxy->ice_toString());
    const int tcp = text.indexOf("tcp -h 127.0.0.1 -p 4001");
    const int ssl = text.indexOf("ssl -h 127.0.0.1 -p 4003");
    const int udp = text.indexOf("udp -h 127.0.0.1 -p 4002");
    // indexOf gives -1 for a missing endpoint. tcp > 0 rules that out for TCP, and the rising
    // chain then rules it out for SSL and UDP.
    QVERIFY2(tcp > 0 && tcp < ssl && ssl < udp, qPrintable(text));
}

void TestZuIceServer::glacierObjects_data()
{
    QTest::addColumn<bool>("verifier");
    QTest::addColumn<bool>("manager");
    QTest::newRow("both") << true << true;
    QTest::newRow("verifier only") << true << false;
    QTest::newRow("manager only") << false << true;
    QTest::newRow("neither") << false << false;
}

void TestZuIceServer::glacierObjects()
{
    QFETCH(bool, verifier);
    QFETCH(bool, manager);

    zutest::ZuTestSessionServer server;
    QVERIFY(server.Start(verifier, manager));
    const std::string at = ":tcp -h 127.0.0.1 -p " + std::to_string(server.TcpPort());
    // Each row pairs an identity with whether it should be served. zupingpang is expected in all
    // four cases, as it does not depend on the Glacier2 objects.
    const struct
    {
        const char *identity;
        bool present;
    } objects[] = {{"ZuTilloraServerSessionVerifier", verifier},
                   {"ZuTilloraServerSessionManager", manager},
                   {"zupingpang", true}};
    for (const auto &object : objects) {
        const Ice::ObjectPrx proxy = m_raw->stringToProxy(object.identity + at);
        // ObjectNotExistException is the answer of a live server that lacks the object. A server
        // that was down would give a connection error instead, and the check would fail.
        if (object.present)
            proxy->ice_ping();
        else
            QVERIFY_EXCEPTION_THROWN(proxy->ice_ping(), Ice::ObjectNotExistException);
    }
    // Objects open to any caller are announced once.
    QCOMPARE(Count(server.getLog(), "warning:"), verifier || manager ? 1 : 0);
}

void TestZuIceServer::callbackProperty()
{
    // A local subclass, so that the test can call the set-up hooks directly and look at the
    // properties they fill in.
    struct Exposed : zutest::ZuTestSessionServer
    {
        std::string callbackEndpoints()
        {
            initGlacier("10.1.2.3", 4064, nullptr, nullptr);
            Ice::InitializationData data;
            data.properties = Ice::createProperties();
            // Must come after initGlacier, which supplies the address and port. The property is
            // read straight back from data, and no communicator is made from it here.
            onSetCallbackProperty(data);
            return data.properties->getProperty("Callback.Server.Endpoints");
        }
    } server;
    QCOMPARE(QString::fromStdString(server.callbackEndpoints()), QStringLiteral("tcp -h 10.1.2.3 -p 4064"));
}

void TestZuIceServer::routerAllowList_data()
{
    QTest::addColumn<bool>("restricted");
    QTest::newRow("router addresses given") << true;
    QTest::newRow("no addresses: every caller") << false;
}

void TestZuIceServer::routerAllowList()
{
    QFETCH(bool, restricted);

    zutest::ZuTestSessionServer server;
    server.Book()->AddUser("alice", "secret-a");
    QVERIFY(server.Start(true, true,
                         restricted ? std::vector<std::string>{"127.0.0.2"} : std::vector<std::string>()));

    // The router calls the server from 127.0.0.2; the test process calls it from 127.0.0.1.
    zutest::ZuTestGlacierRouter router;
    zutest::ZuTestGlacierRouter::Settings settings;
    settings.certsDir = m_folder->CertsPath();
    settings.serverPort = static_cast<quint16>(server.TcpPort());
    settings.sourceAddress = "127.0.0.2";
    QString error;
    // The server must be listening before the router starts, since the router's settings take its
    // port.
    QVERIFY2(router.Start(settings, &error), qPrintable(error));

    {
        // The client logs in through the router, which proves that the allowed path works. The
        // block ends it before the direct calls begin.
        TestGlacierClient client(router.ClientPort(), "alice", "secret-a", 5000);
        QVERIFY2(client.initialize(), client.getLog().c_str());
        client.serverSession()->ice_ping();
    }

    const std::string at = ":tcp -h 127.0.0.1 -p " + std::to_string(server.TcpPort());
    // checkedCast asks the object for its type over the network. It must succeed in the restricted
    // case as well, because the list guards the operations and not the object's type.
    const Glacier2::SessionManagerPrx manager =
        Glacier2::SessionManagerPrx::checkedCast(m_raw->stringToProxy("ZuTilloraServerSessionManager" + at));
    const Glacier2::PermissionsVerifierPrx verifier = Glacier2::PermissionsVerifierPrx::checkedCast(
        m_raw->stringToProxy("ZuTilloraServerSessionVerifier" + at));
    QVERIFY(manager && verifier);
    std::string reason;
    // Taken beforehand, so the checks below measure only what the direct call adds.
    const int before = server.Book()->Created("mallory");
    if (restricted) {
        // The two objects refuse differently: create throws, while checkPermissions returns false
        // even though the login is right.
        QVERIFY_EXCEPTION_THROWN(manager->create("mallory", nullptr), Glacier2::CannotCreateSessionException);
        QVERIFY(!verifier->checkPermissions("alice", "secret-a", reason));
        QCOMPARE(server.Book()->Created("mallory"), before);
        // One entry for each of the two refused calls. The router's own login must have added
        // none.
        QCOMPARE(Count(server.getLog(), "is not a router"), 2);
    } else {
        QVERIFY(manager->create("mallory", nullptr));
        QVERIFY(verifier->checkPermissions("alice", "secret-a", reason));
        QCOMPARE(server.Book()->Created("mallory"), before + 1);
    }
}

void TestZuIceServer::routerCertificate_data()
{
    QTest::addColumn<std::string>("protocol");
    // The certificate pair the caller presents ("" for none).
    QTest::addColumn<std::string>("pair");
    // What the server's log says of the refusal; "" when the TLS handshake already refuses it.
    QTest::addColumn<QString>("logged");

    // A caller over TCP gets as far as the objects, so this refusal is made by the server's own
    // check and logged. The two SSL rows end before any object is reached.
    QTest::newRow("tcp") << std::string("tcp") << std::string()
                         << "over tcp is not a router: the router calls on the SSL port";
    // The SSL port is the router's own endpoint: only its certificate gets through the handshake.
    QTest::newRow("ssl, the clients' certificate") << std::string("ssl") << std::string("c_rsa1024") << "";
    QTest::newRow("ssl, the server's certificate") << std::string("ssl") << std::string("s_rsa1024") << "";
}

void TestZuIceServer::routerCertificate()
{
    QFETCH(std::string, protocol);
    QFETCH(std::string, pair);
    QFETCH(QString, logged);

    // The router reaches the server on its own SSL endpoint with its own certificate, from
    // 127.0.0.1.
    zutest::ZuTestSessionServer server;
    server.Book()->AddUser("alice", "secret-a");
    QVERIFY(server.Start(true, true, {"127.0.0.1"}, "CN=ZuTilloraRouter"));
    zutest::ZuTestGlacierRouter router;
    zutest::ZuTestGlacierRouter::Settings settings;
    settings.certsDir = m_folder->CertsPath();
    settings.serverProtocol = QStringLiteral("ssl");
    settings.serverPort = static_cast<quint16>(server.SslPort());
    // The router presents its own pair, whose subject has to match the name given to Start above.
    settings.certFile = QStringLiteral("router_pub.pem");
    settings.keyFile = QStringLiteral("router_priv.pem");
    QString error;
    QVERIFY2(router.Start(settings, &error), qPrintable(error));
    {
        TestGlacierClient client(router.ClientPort(), "alice", "secret-a", 5000);
        QVERIFY2(client.initialize(), client.getLog().c_str());
        client.serverSession()->ice_ping();
    }
    // The router's calls left no refusal behind, so those counted at the end all come from the
    // stranger.
    QCOMPARE(Count(server.getLog(), "is not a router"), 0);

    // Another caller on the same address is refused, and the log says why.
    Ice::InitializationData data;
    data.properties = Ice::createProperties();
    // Plug-ins are loaded while the communicator is made, so all these properties must be set
    // before Ice::initialize.
    data.properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
    data.properties->setProperty("IceSSL.DefaultDir", m_folder->CertsPath().toStdString());
    data.properties->setProperty("IceSSL.CAs", "cacert.pem");
    // Without a pair the stranger has no certificate of its own to show, as in the TCP row.
    if (!pair.empty()) {
        data.properties->setProperty("IceSSL.CertFile", pair + "_pub.pem");
        data.properties->setProperty("IceSSL.KeyFile", pair + "_priv.pem");
    }
    const Ice::CommunicatorPtr stranger = Ice::initialize(data);
    const long port = protocol == "tcp" ? server.TcpPort() : server.SslPort();
    const std::string at = ":" + protocol + " -h 127.0.0.1 -p " + std::to_string(port);
    const Glacier2::SessionManagerPrx manager =
        Glacier2::SessionManagerPrx::uncheckedCast(stranger->stringToProxy("ZuTilloraServerSessionManager" + at));
    const Glacier2::PermissionsVerifierPrx verifier =
        Glacier2::PermissionsVerifierPrx::uncheckedCast(stranger->stringToProxy("ZuTilloraServerSessionVerifier" + at));
    const int before = server.Book()->Created("mallory");
    std::string reason;
    if (logged.isEmpty()) {
        // The server drops the connection over the certificate, which the caller sees as a lost
        // connection. The call never reaches the object, so nothing is logged for it.
        QVERIFY_EXCEPTION_THROWN(manager->create("mallory", nullptr), Ice::ConnectionLostException);
        QVERIFY_EXCEPTION_THROWN(verifier->checkPermissions("alice", "secret-a", reason),
                                 Ice::ConnectionLostException);
    } else {
        QVERIFY_EXCEPTION_THROWN(manager->create("mallory", nullptr), Glacier2::CannotCreateSessionException);
        QVERIFY(!verifier->checkPermissions("alice", "secret-a", reason));
    }
    stranger->destroy();
    // No row may create a session, whichever way the refusal was made.
    QCOMPARE(server.Book()->Created("mallory"), before);
    // In the TCP row create and checkPermissions log one refusal each, hence 2.
    QCOMPARE(Count(server.getLog(), "is not a router"), logged.isEmpty() ? 0 : 2);
    if (!logged.isEmpty()) {
        // The wording names the refused operation, the caller's address and the reason, once for
        // each call.
        QCOMPARE(Count(server.getLog(), QStringLiteral("session refused: caller 127.0.0.1 ") + logged), 1);
        QCOMPARE(Count(server.getLog(), QStringLiteral("permissions check refused: caller 127.0.0.1 ") + logged), 1);
    }
    // Neither the login nor the password.
    QVERIFY(!QString::fromStdString(server.getLog()).contains("secret-a"));
    QVERIFY(!QString::fromStdString(server.getLog()).contains("mallory"));
}

void TestZuIceServer::routerSubjectNoName()
{
    zutest::ZuTestSessionServer server;
    // A subject that cannot be parsed makes the start fail. The server must not come up with the
    // certificate check left out.
    QVERIFY(!server.Start(true, true, {"127.0.0.1"}, "no distinguished name"));
    QVERIFY(QString::fromStdString(server.getLog()).contains("ParseException"));
}

QTEST_GUILESS_MAIN(TestZuIceServer)
#include "tst_zuice_server.moc"
