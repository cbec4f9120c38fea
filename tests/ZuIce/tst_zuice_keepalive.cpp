#include "TestGlacierClient.h"
#include "ZuIceRuntime.h"
#include "ZuTestCerts.h"
#include "ZuTestGlacierRouter.h"
#include "ZuTestSessionServer.h"

#include <Glacier2/Glacier2.h>
#include <Ice/Ice.h>

#include <QtTest>

#include <memory>

namespace {

// A Glacier2 client with nothing of the session base: it logs in and then stays silent (no
// pings, no heartbeats), as a client without keep-alive would.
struct SilentClient
{
    SilentClient(quint16 routerPort, const std::string &user, const std::string &password)
    {
        Ice::InitializationData data;
        data.properties = Ice::createProperties();
        data.properties->setProperty("Ice.Default.Router",
                                     "ZuTilloraRouter/router:ssl -p " + std::to_string(routerPort)
                                         + " -h 127.0.0.1");
        data.properties->setProperty("Ice.ACM.Client.Timeout", "0");
        data.properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
        zuice::ZuIceRuntime::setSslFiles(data.properties, "c");
        zuice::ZuIceRuntime::registerSslPlugin();
        communicator = Ice::initialize(data);
        const Glacier2::RouterPrx router = Glacier2::RouterPrx::uncheckedCast(communicator->getDefaultRouter());
        session = router->createSession(user, password);
    }
    ~SilentClient() { zuice::ZuIceRuntime::destroy(communicator); }

    Ice::CommunicatorPtr communicator;
    Glacier2::SessionPrx session;
};

struct Case
{
    const char *name;
    int sessionTimeout;
    int acmServerTimeout;
    std::string user;
    std::string silentUser;
    std::unique_ptr<zutest::ZuTestGlacierRouter> router;
    std::unique_ptr<TestGlacierClient> client;
    std::unique_ptr<SilentClient> silent;
};

} // namespace

class TestZuIceKeepAlive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void idleClientKeepsItsSession();

private:
    std::unique_ptr<zutest::ZuTestCertsFolder> m_folder;
};

void TestZuIceKeepAlive::initTestCase()
{
    m_folder = std::make_unique<zutest::ZuTestCertsFolder>();
    QVERIFY2(m_folder->IsValid(), qPrintable(m_folder->Error()));
}

void TestZuIceKeepAlive::cleanupTestCase()
{
    m_folder.reset();
}

void TestZuIceKeepAlive::idleClientKeepsItsSession()
{
    zutest::ZuTestSessionServer server;
    Case cases[] = {
        // The router drops a session idle for 3 s.
        {"session time-out 3", 3, -1, "ann", "silent-ann", {}, {}, {}},
        // Sessions never expire, but the router closes connections idle for 3 s, and the session
        // goes with its connection (Ice's default for that is 60 s).
        {"session time-out 0, connection time-out 3", 0, 3, "ben", "silent-ben", {}, {}, {}},
    };
    for (Case &c : cases) {
        server.Book()->AddUser(c.user, "pw");
        server.Book()->AddUser(c.silentUser, "pw");
    }
    QVERIFY(server.Start(true, true, {"127.0.0.1"}));

    // Both cases side by side, so that they share one idle period.
    for (Case &c : cases) {
        zutest::ZuTestGlacierRouter::Settings settings;
        settings.certsDir = m_folder->CertsPath();
        settings.serverPort = static_cast<quint16>(server.TcpPort());
        settings.sessionTimeout = c.sessionTimeout;
        settings.acmServerTimeout = c.acmServerTimeout;
        c.router = std::make_unique<zutest::ZuTestGlacierRouter>();
        QString error;
        QVERIFY2(c.router->Start(settings, &error), qPrintable(error));
        c.client = std::make_unique<TestGlacierClient>(c.router->ClientPort(), c.user, "pw");
        QVERIFY2(c.client->initialize(), c.client->getLog().c_str());
        c.silent = std::make_unique<SilentClient>(c.router->ClientPort(), c.silentUser, "pw");
        c.silent->session->ice_ping();
    }

    // Idle well past both time-outs.
    QTest::qWait(8000);

    for (Case &c : cases) {
        QTRY_COMPARE_WITH_TIMEOUT(server.Book()->Destroyed(c.silentUser), 1, 15000);
        QVERIFY_EXCEPTION_THROWN(c.silent->session->ice_ping(), Ice::Exception);

        QVERIFY2(c.client->isConnectedToServer(), c.name);
        QCOMPARE(c.client->connects.load(), 1);
        QCOMPARE(c.client->createCallbacks.load(), 1);
        QCOMPARE(server.Book()->Created(c.user), 1);
        QCOMPARE(server.Book()->Live(c.user), 1);
        // The session servant heard from its client while it was idle.
        QVERIFY2(server.Book()->Pings(c.user) >= 2, c.name);
        c.client->serverSession()->ice_ping();
        QVERIFY(c.client->serverSession()->sendMessageToMobile(c.user, 3, Ice::ByteSeq()));
    }
}

QTEST_GUILESS_MAIN(TestZuIceKeepAlive)
#include "tst_zuice_keepalive.moc"
