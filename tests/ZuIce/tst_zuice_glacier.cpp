/*
 * Runs TestGlacierClient against a Glacier2 router and a session server on the loopback address,
 * covering login, keep-alive timing, reconnection, waiting for a running attempt, deletion and
 * copying. Calls travel from client to router to server, and messages come back the same way to
 * the client's callback object. The server's Book() counts sessions per user and keeps its counts
 * between cases, so cases use a user of their own or compare with a count taken beforehand. On the
 * client side, listeners counts connection attempts, while createCallbacks and connects rise only
 * once a login has got through. Cases that kill or freeze a router start a private one, because
 * the shared router has to serve the others.
 */
#include "TestGlacierClient.h"
#include "ZuIceException.h"
#include "ZuTestCerts.h"
#include "ZuTestGlacierRouter.h"
#include "ZuTestSessionServer.h"
#include "ZuTestSupport.h"

#include <Ice/Ice.h>

#include <QElapsedTimer>
#include <QSemaphore>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

// The iterators cover the full length, so zero bytes inside the data survive, and a char of -2
// becomes the Ice byte 254 (0xfe).
Ice::ByteSeq Bytes(const QByteArray &bytes)
{
    return Ice::ByteSeq(bytes.begin(), bytes.end());
}

// A client whose session hook waits until the test lets it go, and then fails or goes on.
class HeldClient : public TestGlacierClient
{
public:
    using TestGlacierClient::TestGlacierClient;

    // Both semaphores start empty: the hook releases entered to say that it is being held, and the
    // test releases release to let it go on. One permit lets one attempt through.
    QSemaphore entered;
    QSemaphore release;
    std::atomic<bool> failHook{false};

protected:
    // Holds the connection attempt at a point where the session exists but the attempt has no
    // result yet. With failHook set the base hook is skipped and the attempt ends as if the
    // connection had been lost.
    void onCreateCallback(const Glacier2::SessionPrx &session) override
    {
        entered.release();
        release.acquire();
        if (failHook)
            throw Ice::ConnectionLostException(__FILE__, __LINE__);
        TestGlacierClient::onCreateCallback(session);
    }
};

} // namespace

class TestZuIceGlacier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void clientProperties();
    void keepAlivePause_data();
    void keepAlivePause();
    void login_data();
    void login();
    void timeoutKeepsRoutedCalls();
    void failedPingReconnects();
    void routerRestart();
    void deletingConnectedClientDestroysSession();
    void deletingClientOfHungRouter();
    void reConnectedWaitsForTheRunningAttempt_data();
    void reConnectedWaitsForTheRunningAttempt();
    void waitForConnectedOverReturns();
    void copiesTakeSettingsOnly();

private:
    // Members are destroyed in reverse order, so the router goes before the server it forwards to,
    // and the certificates go last, even if cleanupTestCase has not released them.
    std::unique_ptr<zutest::ZuTestCertsFolder> m_folder;
    std::unique_ptr<zutest::ZuTestSessionServer> m_server;
    zutest::ZuTestGlacierRouter m_router;
    zutest::ZuTestGlacierRouter::Settings m_settings;
};

void TestZuIceGlacier::initTestCase()
{
    m_folder = std::make_unique<zutest::ZuTestCertsFolder>();
    QVERIFY2(m_folder->IsValid(), qPrintable(m_folder->Error()));
    QString error;

    // One dispatch thread, so that the thread counts below see the clients' threads only.
    m_server = std::make_unique<zutest::ZuTestSessionServer>("ZuTilloraServer", 1);
    // The password is the name with a prefix, as in "pw-alice". Separate users keep the session
    // counts of the cases apart.
    for (const char *user : {"alice", "bob", "carol", "dave", "erin", "frank", "grace", "heidi", "ivan"})
        m_server->Book()->AddUser(user, std::string("pw-") + user);
    QVERIFY(m_server->Start(true, true, {"127.0.0.1"}));

    m_settings.certsDir = m_folder->CertsPath();
    // Read only after Start() has succeeded, and before the router starts, since the router is
    // told here where to find the server.
    m_settings.serverPort = static_cast<quint16>(m_server->TcpPort());
    QVERIFY2(m_router.Start(m_settings, &error), qPrintable(error));
}

void TestZuIceGlacier::cleanupTestCase()
{
    m_router.Stop();
    m_server.reset();
    m_folder.reset();
}

void TestZuIceGlacier::clientProperties()
{
    // This client is never initialized, so the port and the credentials need not lead anywhere.
    // The last argument becomes the category of the router's identity: "R" gives "R/router".
    TestGlacierClient client(4064, "u", "p", 0, "R");
    const Ice::PropertiesPtr properties = client.clientProperties();
    QCOMPARE(QString::fromStdString(properties->getProperty("Ice.Default.Router")),
             QStringLiteral("R/router:ssl -p 4064 -h 127.0.0.1"));
    // 0 switches off Ice's closing of idle connections on the client side; a Glacier2 session ends
    // with its connection, so an idle client would otherwise lose it.
    QCOMPARE(QString::fromStdString(properties->getProperty("Ice.ACM.Client.Timeout")), QStringLiteral("0"));
    QCOMPARE(QString::fromStdString(properties->getProperty("Ice.Plugin.IceSSL")),
             QStringLiteral("IceSSL:createIceSSL"));
    // Nothing was contacted, nothing is held.
    QVERIFY(!client.session());
    QVERIFY(!client.router());
    QVERIFY(!client.isConnectedToServer());
}

// In these rows the period is the session time-out in seconds, or the connection time-out where
// the session's is 0. The pause is a third of it in whole milliseconds, with 1000 as the least: 4
// s gives 1333, and 1 s would give 333 and is raised. A period of 0 means no time-out is known to
// keep up with, and the pause is 20000.
void TestZuIceGlacier::keepAlivePause_data()
{
    QTest::addColumn<long>("sessionTimeout");
    QTest::addColumn<long>("acmTimeout");
    QTest::addColumn<long>("period");
    QTest::addColumn<int>("pauseMs");

    QTest::newRow("session 3") << 3L << 3L << 3L << 1000;
    QTest::newRow("session 0, connection 3") << 0L << 3L << 3L << 1000;
    QTest::newRow("session 4, connection 60") << 4L << 60L << 4L << 1333;
    QTest::newRow("session 45") << 45L << 60L << 45L << 15000;
    QTest::newRow("session 0, connection 60") << 0L << 60L << 60L << 20000;
    QTest::newRow("both 0") << 0L << 0L << 0L << 20000;
    QTest::newRow("session 1") << 1L << 0L << 1L << 1000;
}

void TestZuIceGlacier::keepAlivePause()
{
    QFETCH(long, sessionTimeout);
    QFETCH(long, acmTimeout);
    QFETCH(long, period);
    QFETCH(int, pauseMs);
    QCOMPARE(TestGlacierClient::keepAlivePeriod(sessionTimeout, acmTimeout), period);
    QCOMPARE(int(TestGlacierClient::keepAlivePause(period).count()), pauseMs);
}

void TestZuIceGlacier::login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("routerRuns");
    QTest::addColumn<bool>("expected");

    QTest::newRow("right password") << "alice" << "pw-alice" << true << true;
    QTest::newRow("wrong password") << "alice" << "Pw-alice-wrong" << true << false;
    QTest::newRow("unknown user") << "nobody" << "pw-nobody" << true << false;
    QTest::newRow("no router") << "alice" << "pw-alice" << false << false;
}

void TestZuIceGlacier::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, routerRuns);
    QFETCH(bool, expected);

    // Several rows log in as alice and the book keeps counting, so only the difference from this
    // value says what this row did.
    const int created = m_server->Book()->Created(user.toStdString());
    const quint16 port = routerRuns ? m_router.ClientPort() : zutest::FreePort();
    auto client = std::make_unique<TestGlacierClient>(port, user.toStdString(), password.toStdString(), 5000);
    QCOMPARE(client->initialize(), expected);
    QCOMPARE(client->isConnectedToServer(), expected);
    // The listener is made before the login is tried, so it is counted for a refused login too.
    QCOMPARE(client->listeners.load(), 1);
    const QString log = QString::fromStdString(client->getLog());
    if (expected) {
        QCOMPARE(client->createCallbacks.load(), 1);
        QCOMPARE(client->connects.load(), 1);
        QVERIFY(client->session());
        QCOMPARE(m_server->Book()->Created(user.toStdString()), created + 1);
        QCOMPARE(log, QString());
    } else {
        QCOMPARE(client->createCallbacks.load(), 0);
        QCOMPARE(client->connects.load(), 0);
        // A running router answers with a refusal, which is logged behind the prefix; without a
        // router the log names the refused connection instead.
        QVERIFY2(log.contains(routerRuns ? QStringLiteral("服务器问题：") : QStringLiteral("ConnectionRefused")),
                 qPrintable(log));
        QVERIFY(!log.contains(password));
        QCOMPARE(m_server->Book()->Created(user.toStdString()), created);
    }
    QElapsedTimer timer;
    timer.start();
    client.reset();
    // The limit of 1 s is well below the 5000 ms invocation time-out, so deleting a client that
    // never connected cannot have sat out a call.
    if (!expected)
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
}

void TestZuIceGlacier::timeoutKeepsRoutedCalls()
{
    TestGlacierClient client(m_router.ClientPort(), "bob", "pw-bob", 5000);
    QVERIFY2(client.initialize(), client.getLog().c_str());
    QCOMPARE(client.router()->ice_getInvocationTimeout(), 5000);
    const tillora::ServerSessionPrx session = client.serverSession();
    session->ice_ping();
    QVERIFY(session->ice_isA("::Glacier2::Session"));

    // A message to itself goes server -> router -> the client's callback object.
    const QByteArray bytes("\x00\x01\xfe", 3);
    QVERIFY(session->sendMessageToMobile("bob", 7, Bytes(bytes)));
    // Read without polling: the case relies on the callback having been delivered by the time
    // sendMessageToMobile() returns.
    const QList<TestCallbackClient::Message> messages = client.callbackObject()->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).number, qint64(7));
    QCOMPARE(messages.at(0).data, bytes);
    // The callback identity is the name in the router's category for this client.
    const Ice::Identity identity = client.createCallbackIdentity("CallbackClient");
    QCOMPARE(QString::fromStdString(identity.name), QStringLiteral("CallbackClient"));
    QVERIFY(!identity.category.empty());
}

void TestZuIceGlacier::failedPingReconnects()
{
    const std::string user = "carol";
    TestGlacierClient client(m_router.ClientPort(), user, "pw-carol", 5000);
    QVERIFY(client.initialize());
    const Glacier2::SessionPrx first = client.session();
    // The old session is gone before the new one is asked for.
    std::atomic<int> liveAtReconnection{-1};
    // Set after the first login, so it runs only for the reconnection. A value of 1 is the new
    // session alone, 2 would mean the old one was still alive, and -1 that the hook never ran.
    client.setSessionHook([&] { liveAtReconnection = m_server->Book()->Live(user); });
    // The only trigger of this case: the client's own keep-alive ping meets the failure, and the
    // test then just waits for a second connect.
    m_server->Book()->FailNextPing(user);

    QTRY_COMPARE_WITH_TIMEOUT(client.connects.load(), 2, 15000);
    QCOMPARE(client.createCallbacks.load(), 2);
    QCOMPARE(client.listeners.load(), 2);
    QVERIFY(client.isConnectedToServer());
    QVERIFY(client.session() != first);
    // The old session was destroyed: one live session of the user is left.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->Book()->Live(user), 1, 10000);
    QCOMPARE(m_server->Book()->Created(user), 2);
    QCOMPARE(liveAtReconnection.load(), 1);
    client.serverSession()->ice_ping();
    QVERIFY(client.serverSession()->sendMessageToMobile(user, 1, Ice::ByteSeq()));
}

void TestZuIceGlacier::routerRestart()
{
    // A router of its own, since killing the shared one would break the cases that follow.
    zutest::ZuTestGlacierRouter router;
    QString error;
    QVERIFY2(router.Start(m_settings, &error), qPrintable(error));
    const std::string user = "dave";
    TestGlacierClient client(router.ClientPort(), user, "pw-dave", 5000);
    QVERIFY(client.initialize());
    const int threads = zutest::ThreadCount();

    router.Kill();
    QTRY_VERIFY_WITH_TIMEOUT(!client.isConnectedToServer(), 15000);
    // A few failed attempts while the router is away.
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromStdString(client.getLog()).count("ConnectionRefused") >= 2, 15000);
    // The client keeps the port it was constructed with, so it can only come back if the restarted
    // router listens on the same one.
    QVERIFY2(router.Restart(&error), qPrintable(error));

    QTRY_COMPARE_WITH_TIMEOUT(client.connects.load(), 2, 15000);
    QCOMPARE(client.createCallbacks.load(), 2);
    QVERIFY(client.isConnectedToServer());
    // The attempts made while the router was away never reached the server, so only the first
    // login and the successful reconnection are counted.
    QCOMPARE(m_server->Book()->Created(user), 2);
    QVERIFY(client.serverSession()->sendMessageToMobile(user, 2, Ice::ByteSeq()));
    QCOMPARE(client.callbackObject()->messages().size(), 1);
    QVERIFY2(zutest::ThreadCount() <= threads + 2, qPrintable(QString("%1 -> %2").arg(threads).arg(zutest::ThreadCount())));
}

void TestZuIceGlacier::deletingConnectedClientDestroysSession()
{
    const std::string user = "erin";
    auto client = std::make_unique<TestGlacierClient>(m_router.ClientPort(), user, "pw-erin");
    QVERIFY(client->initialize());
    QCOMPARE(m_server->Book()->Live(user), 1);
    QElapsedTimer timer;
    timer.start();
    client.reset();
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    // Polled because the server may learn of the end of the session, which reaches it through the
    // router, a little after the client is gone.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->Book()->Destroyed(user), 1, 5000);
    QCOMPARE(m_server->Book()->Live(user), 0);
}

void TestZuIceGlacier::deletingClientOfHungRouter()
{
    zutest::ZuTestGlacierRouter router;
    QString error;
    QVERIFY2(router.Start(m_settings, &error), qPrintable(error));
    auto client = std::make_unique<TestGlacierClient>(router.ClientPort(), "ivan", "pw-ivan", 1000);
    QVERIFY(client->initialize());

    // The router answers nothing more; the client finds out and tries again and again.
    router.Freeze();
    QTRY_VERIFY_WITH_TIMEOUT(!client->isConnectedToServer(), 15000);
    QElapsedTimer timer;
    timer.start();
    client.reset();
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    router.Kill();
}

void TestZuIceGlacier::reConnectedWaitsForTheRunningAttempt_data()
{
    QTest::addColumn<bool>("attemptFails");
    QTest::newRow("attempt succeeds") << false;
    QTest::newRow("attempt fails") << true;
}

void TestZuIceGlacier::reConnectedWaitsForTheRunningAttempt()
{
    QFETCH(bool, attemptFails);
    HeldClient client(m_router.ClientPort(), "frank", "pw-frank", 5000);
    client.failHook = attemptFails;
    // Starts as the opposite of the expected result, so the comparison fails if the thread never
    // stored one. A plain bool will do because it is read only after join().
    bool first = !attemptFails;
    std::thread attempt([&] { first = client.initialize(); });
    // From here on the attempt is known to be running and held in the hook, so the two threads
    // below are certain to meet it.
    QVERIFY(client.entered.tryAcquire(1, 15000));

    std::atomic<int> answer{-1};
    std::atomic<bool> waited{false};
    // reConnected() must take over the result of the running attempt instead of starting another,
    // which would stop in the hook again with no permit left.
    std::thread asking([&] { answer = client.reConnected() ? 1 : 0; });
    std::thread waiting([&] {
        client.waitForConnectedOver();
        waited = true;
    });
    // While the attempt is held, neither has an answer.
    QTest::qWait(200);
    // -1 means that no answer has come yet; 0 and 1 are the two answers.
    QCOMPARE(answer.load(), -1);
    QVERIFY(!waited);

    client.release.release();
    attempt.join();
    asking.join();
    waiting.join();
    QCOMPARE(first, !attemptFails);
    QCOMPARE(answer.load(), attemptFails ? 0 : 1);
    QCOMPARE(client.isConnectedToServer(), !attemptFails);
    // One attempt, not two.
    QCOMPARE(client.listeners.load(), 1);
}

void TestZuIceGlacier::waitForConnectedOverReturns()
{
    // Neither connected nor connecting: no wait at all.
    TestGlacierClient idle(m_router.ClientPort(), "grace", "wrong");
    idle.waitForConnectedOver();
    QVERIFY(!idle.initialize());
    idle.waitForConnectedOver();
    QVERIFY(!idle.reConnected());

    TestGlacierClient client(m_router.ClientPort(), "grace", "pw-grace");
    QVERIFY(client.initialize());
    const int created = m_server->Book()->Created("grace");
    client.waitForConnectedOver();
    QVERIFY(client.reConnected());
    // Connected: nothing contacted.
    QCOMPARE(m_server->Book()->Created("grace"), created);
    QCOMPARE(client.listeners.load(), 1);
}

void TestZuIceGlacier::copiesTakeSettingsOnly()
{
    const std::string user = "heidi";
    TestGlacierClient original(m_router.ClientPort(), user, "pw-heidi");
    QVERIFY(original.initialize());
    {
        TestGlacierClient copy(original);
        QVERIFY(!copy.isConnectedToServer());
        QVERIFY(!copy.session());
        // The copy is given no credentials here, so logging in shows that it took them from the
        // original. Both are then live as the same user, hence 2.
        QVERIFY(copy.initialize());
        QCOMPARE(m_server->Book()->Live(user), 2);
    }
    // The copy's end took its own session only.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->Book()->Live(user), 1, 5000);
    original.serverSession()->ice_ping();
    QVERIFY(original.isConnectedToServer());
}

QTEST_GUILESS_MAIN(TestZuIceGlacier)
#include "tst_zuice_glacier.moc"
