// The farm service when a party fails: a relay target that stops answering, the router
// restarted while four threads call, the router killed under logged-in clients, every server
// thread waiting on a locked database (alone, under strangers' pings, under more calls than can
// wait), a router whose connection stops answering without closing, and the server deleted and
// started again under connected clients. Slow by nature (about 75 s).
#include "FarmTestService.h"
#include "ZuFarmPushStore.h"
#include "ZuIceSession.h"
#include "ZuIceRuntime.h"
#include "ZuTestTcpTap.h"

#include <Glacier2/Router.h>
#include <Ice/Ice.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace tillora;

namespace {

// Answers the call, or false when it throws the client's exception (a lost session, say).
bool Served(const std::function<bool()> &call)
{
    try {
        return call();
    } catch (const zuice::ZuIceException &) {
        return false;
    }
}

// Pings that keep coming until the object goes, from a thread of its own: every round (50 ms)
// each datagram target gets its number of pings, and each twoway target is topped up to its
// number of pings awaiting an answer. Pings still unanswered are left to the communicator.
class PingLoad
{
public:
    PingLoad() = default;
    PingLoad(const PingLoad &) = delete;
    PingLoad &operator=(const PingLoad &) = delete;
    ~PingLoad() { Stop(); }

    void Add(const Ice::ObjectPrx &target, int count) { m_targets.push_back({target, count, {}}); }
    void Start()
    {
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_stop) {
                for (Target &target : m_targets)
                    Round(target);
                m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stop; });
            }
        });
    }
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    struct Target
    {
        Ice::ObjectPrx proxy;
        int count;
        std::vector<Ice::AsyncResultPtr> pending;
    };

    static void Round(Target &target)
    {
        try {
            if (target.proxy->ice_isDatagram()) {
                for (int i = 0; i < target.count; ++i)
                    target.proxy->ice_ping();
                return;
            }
            std::vector<Ice::AsyncResultPtr> pending;
            for (const Ice::AsyncResultPtr &result : target.pending) {
                if (!result->isCompleted())
                    pending.push_back(result);
            }
            while (static_cast<int>(pending.size()) < target.count)
                pending.push_back(target.proxy->begin_ice_ping());
            target.pending.swap(pending);
        } catch (const Ice::Exception &) {
            // A stranger does not care; the next round tries again.
        }
    }

    std::vector<Target> m_targets;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

// What loads the server besides the calls that wait on the database.
enum class Load { None, Strangers, RouterCalls };

} // namespace

Q_DECLARE_METATYPE(Load)

class TestTilloraRecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void silentTargetFreesTheSender();
    void routerRestartedUnderLoad();
    void routerKilledSessionsEndAtOnce();
    void idleRouterKeepsItsSessions();
    void busyServerKeepsRouterSessions_data();
    void busyServerKeepsRouterSessions();
    void silentRouterLosesItsSessions();
    void serverRestartedUnderClients();

private:
    bool AServed();

    FarmTestService m_service;
    std::unique_ptr<ZuITilloraClient> m_a;
    std::unique_ptr<ZuITilloraClient> m_b;
    std::unique_ptr<TestGlacierClient> m_c;
};

void TestTilloraRecovery::initTestCase()
{
    QString error;
    QVERIFY2(m_service.Start(&error), qPrintable(error));
    m_a = m_service.Connected(m_service.Data().ownerA);
    m_b = m_service.Connected(m_service.Data().ownerB);
    m_c = m_service.Peer(m_service.Data().centralC);
    QVERIFY(m_a && m_b && m_c);
}

void TestTilloraRecovery::cleanupTestCase()
{
    m_a.reset();
    m_b.reset();
    m_c.reset();
}

bool TestTilloraRecovery::AServed()
{
    return Served([this] { return m_a->getCentralControls(m_service.Data().ownerA.key.toString(), 0, 0).first == 2; });
}

void TestTilloraRecovery::silentTargetFreesTheSender()
{
    // The target's router keeps sessions for 30 s, so that it is the server that gives up first.
    zutest::ZuTestGlacierRouter patient;
    zutest::ZuTestGlacierRouter::Settings settings = m_service.RouterSettings();
    settings.sessionTimeout = 30;
    QString error;
    QVERIFY2(patient.Start(settings, &error), qPrintable(error));
    const FarmTestData &data = m_service.Data();
    const std::unique_ptr<TestGlacierClient> target = m_service.Peer(data.mobileD, patient.ClientPort());
    QVERIFY(target);
    // A sender without a time-out of its own waits for whatever the server answers.
    const std::unique_ptr<ZuITilloraClient> sender = m_service.Client(data.ownerA.login, data.ownerA.password, 0, 0);
    QVERIFY(sender->toIClient()->initialize());

    const TestCallbackClientPtr inbox = target->callbackObject();
    inbox->hold();
    QElapsedTimer timer;
    timer.start();
    QString failure;
    try {
        sender->sendMessageToMobile(data.mobileD.login, 1, "ping");
    } catch (const zuice::ZuIceException &e) {
        failure = QString::fromUtf8(e.what());
    }
    const qint64 waited = timer.elapsed();
    inbox->release();
    // The server gives up on the target after its relay time-out and tells the sender.
    QVERIFY2(failure.startsWith(QStringLiteral("服务器问题：")), qPrintable(failure));
    QVERIFY2(waited >= ZuIceSession::RelayTimeout - 500, qPrintable(QString::number(waited)));
    QVERIFY2(waited < 3 * ZuIceSession::RelayTimeout, qPrintable(QString::number(waited)));
    // Sender and target go on.
    QVERIFY(sender->sendMessageToMobile(data.mobileD.login, 2, "again"));
    QCOMPARE(inbox->messages().size(), 2);
    QVERIFY(AServed());
}

void TestTilloraRecovery::routerRestartedUnderLoad()
{
    const FarmTestData &data = m_service.Data();
    // Four threads call all along; they are stopped and joined however the test leaves.
    struct Callers
    {
        std::atomic<bool> stop{false};
        std::atomic<int> calls[4] = {{0}, {0}, {0}, {0}};
        std::vector<std::thread> threads;
        ~Callers()
        {
            stop = true;
            for (std::thread &thread : threads)
                thread.join();
        }
        bool AllPast(const QList<int> &marks) const
        {
            for (int t = 0; t < 4; ++t) {
                if (calls[t] <= marks[t] + 5)
                    return false;
            }
            return true;
        }
        QList<int> Marks() const { return {calls[0], calls[1], calls[2], calls[3]}; }
    } callers;
    for (int t = 0; t < 4; ++t) {
        ZuITilloraClient *client = t % 2 ? m_b.get() : m_a.get();
        const QString user = (t % 2 ? data.ownerB : data.ownerA).key.toString();
        callers.threads.emplace_back([&callers, &data, client, user, t] {
            while (!callers.stop) {
                Served([&] {
                    switch (t) {
                    case 0:
                        return client->getDevices(user, 5, 2).first > 0;
                    case 1:
                        return client->sendMessageToMobile(data.centralC.login, t, "load");
                    case 2:
                        return bool(client->getDeviceInfo(data.devicesA[0]));
                    default:
                        return client->getOperateLogsByTime(FarmTestData::Base, FarmTestData::Base.addSecs(9), 2, 1)
                                   .first >= 0;
                    }
                });
                ++callers.calls[t];
            }
        });
    }
    QTRY_VERIFY_WITH_TIMEOUT(callers.AllPast({0, 0, 0, 0}), 10000);
    m_service.Router().Kill();
    QTest::qWait(500);
    QString error;
    QVERIFY2(m_service.Router().Restart(&error), qPrintable(error));
    // The clients make new sessions through the new router within their keep-alive period, and
    // every thread is served again.
    QTRY_VERIFY_WITH_TIMEOUT(AServed(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(Served([&] { return m_b->getDevices(data.ownerB.key.toString(), 0, 0).first == 3; }),
                             15000);
    const QList<int> marks = callers.Marks();
    QTRY_VERIFY_WITH_TIMEOUT(callers.AllPast(marks), 15000);
}

void TestTilloraRecovery::routerKilledSessionsEndAtOnce()
{
    const FarmTestData &data = m_service.Data();
    QTRY_VERIFY_WITH_TIMEOUT(AServed() && m_c->isConnectedToServer(), 15000);
    // D logs in through the router and never gives a callback.
    const Ice::CommunicatorPtr bare = m_service.Communicator("c_rsa1024");
    const std::unique_ptr<Ice::Communicator, void (*)(Ice::Communicator *)> destroyed(
        bare.get(), [](Ice::Communicator *communicator) { communicator->destroy(); });
    const Glacier2::RouterPrx router = Glacier2::RouterPrx::uncheckedCast(bare->stringToProxy(
        "ZuTilloraRouter/router:ssl -p " + std::to_string(m_service.Router().ClientPort()) + " -h 127.0.0.1"));
    QVERIFY(router->createSession(data.mobileD.login.toStdString(), data.mobileD.password.toStdString()));
    ZuTilloraServer *server = m_service.Server();
    // A, B, C and D at least.
    QVERIFY(server->sessionCount() >= 4);
    const int createCallbacks = m_c->createCallbacks;

    // Every session of the router goes with it, D's too, within seconds, and so do their entries.
    m_service.Router().Kill();
    QTRY_COMPARE_WITH_TIMEOUT(server->sessionCount(), std::size_t(0), 5000);
    for (const ZuFarmPushStore::PushEntry &entry : ZuFarmPushStore::instance()->entries())
        QVERIFY(entry.name != data.centralC.login.toStdString() && entry.name != data.ownerA.login.toStdString());

    // A new router; A and C log in again, and A's first relay reaches C's new session.
    QString error;
    QVERIFY2(m_service.Router().Restart(&error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(AServed(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_c->isConnectedToServer() && m_c->createCallbacks > createCallbacks, 15000);
    QVERIFY(m_a->sendMessageToMobile(data.centralC.login, 9, "after the crash"));
    QCOMPARE(m_c->callbackObject()->messages().last().data, QByteArray("after the crash"));
}

void TestTilloraRecovery::idleRouterKeepsItsSessions()
{
    // A router that closes a connection idle for 4 s, and never ends a session by itself; it sends
    // a heartbeat every 2 s.
    zutest::ZuTestGlacierRouter idle;
    zutest::ZuTestGlacierRouter::Settings settings = m_service.RouterSettings();
    settings.sessionTimeout = 0;
    settings.heartbeatTimeout = 4;
    settings.extra.insert(QStringLiteral("Ice.Trace.Protocol"), QStringLiteral("1"));
    QString error;
    QVERIFY2(idle.Start(settings, &error), qPrintable(error));
    const auto heartbeats = [&idle] { return idle.Output().count(QStringLiteral("sending validate connection")); };

    // D logs in and then keeps silent.
    const Ice::CommunicatorPtr bare = m_service.Communicator("c_rsa1024");
    const std::unique_ptr<Ice::Communicator, void (*)(Ice::Communicator *)> destroyed(
        bare.get(), [](Ice::Communicator *communicator) { communicator->destroy(); });
    const Glacier2::RouterPrx router = Glacier2::RouterPrx::uncheckedCast(
        bare->stringToProxy("ZuTilloraRouter/router:ssl -p " + std::to_string(idle.ClientPort()) + " -h 127.0.0.1"));
    const std::size_t before = m_service.Server()->sessionCount();
    QVERIFY(router->createSession(m_service.Data().mobileD.login.toStdString(),
                                  m_service.Data().mobileD.password.toStdString()));
    QCOMPARE(m_service.Server()->sessionCount(), before + 1);

    // The router's heartbeats keep the connection from being idle, on both ends: for longer than
    // the server lets a router connection stay silent, nobody closes it, and the session stays.
    const int atLogin = heartbeats();
    const int enough = FarmTestService::RouterSilence / 2 + 2;
    QTRY_VERIFY_WITH_TIMEOUT(heartbeats() >= atLogin + enough, 30000);
    QCOMPARE(m_service.Server()->sessionCount(), before + 1);
    QVERIFY(!idle.Output().contains(QStringLiteral("closing connection")));
}

void TestTilloraRecovery::busyServerKeepsRouterSessions_data()
{
    QTest::addColumn<Load>("load");
    // Whether a ping on the TCP echo port is answered while every worker waits.
    QTest::addColumn<bool>("echoAnswers");
    QTest::newRow("the calls alone") << Load::None << true;
    // Datagrams and pings of strangers on the echo ports, all along.
    QTest::newRow("strangers' pings on the echo ports") << Load::Strangers << true;
    // More calls over the router than can wait for a worker: Ice stops reading until a worker is
    // free, the other router's heartbeats included. Nothing is read, the echo port neither.
    QTest::newRow("more router calls than can wait") << Load::RouterCalls << false;
}

void TestTilloraRecovery::busyServerKeepsRouterSessions()
{
    QFETCH(Load, load);
    QFETCH(bool, echoAnswers);
    // As many calls as the server has threads (its pool maximum, 8), each of its own client, all
    // over the router's one connection; clients that wait 60 s for an answer (and as long for
    // their keep-alive pings).
    const int calls = 8;
    const FarmTestData &data = m_service.Data();
    ZuTilloraServer *server = m_service.Server();
    // And a second router, where D logs in and keeps silent (no calls, no keep-alive): that
    // router's connection carries its heartbeats and nothing else. Its sessions never expire.
    zutest::ZuTestGlacierRouter other;
    zutest::ZuTestGlacierRouter::Settings settings = m_service.RouterSettings();
    settings.sessionTimeout = 0;
    // So that a close by the server shows while it happens.
    settings.extra.insert(QStringLiteral("Ice.Trace.Protocol"), QStringLiteral("1"));
    QString error;
    QVERIFY2(other.Start(settings, &error), qPrintable(error));
    const Ice::CommunicatorPtr bare = m_service.Communicator("c_rsa1024");
    const std::unique_ptr<Ice::Communicator, void (*)(Ice::Communicator *)> destroyed(
        bare.get(), [](Ice::Communicator *communicator) { communicator->destroy(); });
    const Glacier2::RouterPrx router = Glacier2::RouterPrx::uncheckedCast(
        bare->stringToProxy("ZuTilloraRouter/router:ssl -p " + std::to_string(other.ClientPort()) + " -h 127.0.0.1"));
    const Glacier2::SessionPrx quiet =
        router->createSession(data.mobileD.login.toStdString(), data.mobileD.password.toStdString());
    QVERIFY(quiet);
    std::vector<std::unique_ptr<ZuITilloraClient>> clients;
    for (int i = 0; i < calls; ++i) {
        clients.push_back(m_service.Client(data.ownerB.login, data.ownerB.password, 0, 60000));
        QVERIFY(clients.back()->toIClient()->initialize());
    }
    const auto sessionsOfClients = [&clients] {
        QStringList identities;
        for (const std::unique_ptr<ZuITilloraClient> &client : clients) {
            const ServerSessionPrx session = FarmTestService::AsClient(client.get())->getSessionProxy();
            identities.append(session ? QString::fromStdString(session->ice_getIdentity().name) : QString());
        }
        return identities;
    };
    const QStringList sessions = sessionsOfClients();
    const int silentBefore = QString::fromStdString(server->getLog()).count(QStringLiteral("was silent for"));

    // The load, from before the calls until the lock goes, so that it meets every worker busy; a
    // stranger needs no certificate.
    const Ice::CommunicatorPtr stranger = m_service.Communicator("");
    const std::unique_ptr<Ice::Communicator, void (*)(Ice::Communicator *)> strangerDestroyed(
        stranger.get(), [](Ice::Communicator *communicator) { communicator->destroy(); });
    const auto echo = [&](const std::string &endpoint) {
        return stranger->stringToProxy("zupingpang:" + endpoint + " -h 127.0.0.1");
    };
    PingLoad pings;
    if (load == Load::Strangers) {
        pings.Add(echo("udp -p " + std::to_string(m_service.ServerUdpPort()))->ice_datagram(), 30);
        for (int i = 0; i < 60; ++i)
            pings.Add(echo("tcp -p " + std::to_string(m_service.ServerTcpPort()))
                          ->ice_connectionId("stranger" + std::to_string(i)),
                      1);
    } else if (load == Load::RouterCalls) {
        // A's pings on a session of its own: they wait for a worker behind the calls.
        const Glacier2::RouterPrx ours = Glacier2::RouterPrx::uncheckedCast(bare->stringToProxy(
            "ZuTilloraRouter/router:ssl -p " + std::to_string(m_service.Router().ClientPort()) + " -h 127.0.0.1"));
        const Glacier2::SessionPrx busy =
            ours->createSession(data.ownerA.login.toStdString(), data.ownerA.password.toStdString());
        QVERIFY(busy);
        pings.Add(busy->ice_router(ours), 300);
    }

    // The calling threads, joined however the test leaves (after the lock below has gone).
    struct Callers
    {
        std::atomic<int> answered{0};
        std::atomic<int> ended{0};
        std::vector<std::thread> threads;
        ~Callers()
        {
            for (std::thread &thread : threads)
                thread.join();
        }
    } callers;
    // Another connection locks the farm database, so that every call waits on it; closed before
    // the threads are joined, however the test leaves.
    struct LockConnection
    {
        const QString name = QStringLiteral("busy-server-lock");
        ~LockConnection()
        {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    } lockConnection;
    {
        QSqlDatabase lock = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockConnection.name);
        lock.setDatabaseName(m_service.DatabaseName());
        QVERIFY2(lock.open(), qPrintable(lock.lastError().text()));
        QSqlQuery exclusive(lock);
        QVERIFY2(exclusive.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(exclusive.lastError().text()));
        pings.Start();
        for (int i = 0; i < calls; ++i) {
            ZuITilloraClient *client = clients[static_cast<std::size_t>(i)].get();
            callers.threads.emplace_back([&callers, &data, client] {
                if (Served([&] { return client->getDevices(data.ownerB.key.toString(), 0, 0).first == 3; }))
                    ++callers.answered;
                ++callers.ended;
            });
        }
        // Held for longer than the router may stay silent, and past the check that follows the
        // bound (or until the server closes the quiet router's connection): the router's
        // heartbeats arrive meanwhile, and no worker is free to answer them.
        const QString closed = QStringLiteral("received close connection");
        const QDeadlineTimer held(FarmTestService::RouterSilence * 1500 + 3000);
        QTRY_VERIFY_WITH_TIMEOUT(held.hasExpired() || callers.ended.load() > 0 || other.Output().contains(closed),
                                 60000);
        QCOMPARE(callers.ended.load(), 0);
        QVERIFY2(!other.Output().contains(closed), "the server closed the quiet router's connection");
        if (echoAnswers) {
            try {
                echo("tcp -p " + std::to_string(m_service.ServerTcpPort()))
                    ->ice_connectionId("probe")
                    ->ice_invocationTimeout(5000)
                    ->ice_ping();
            } catch (const Ice::Exception &e) {
                const QString failure = QString::fromStdString(zuice::ZuIceRuntime::describe(e));
                QFAIL(qPrintable(QStringLiteral("the echo port did not answer: ") + failure));
            }
        }
        pings.Stop();
        QVERIFY2(exclusive.exec(QStringLiteral("ROLLBACK")), qPrintable(exclusive.lastError().text()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(callers.ended.load(), calls, 60000);
    QCOMPARE(callers.answered.load(), calls);
    // Both routers kept their connections and their clients their sessions, and nobody blamed a
    // router. (Clients whose own keep-alive gave up waiting meanwhile log in again.)
    QCOMPARE(sessionsOfClients(), sessions);
    try {
        quiet->ice_router(router)->ice_ping();
    } catch (const Ice::Exception &e) {
        const QString failure = QString::fromStdString(zuice::ZuIceRuntime::describe(e));
        QFAIL(qPrintable(QStringLiteral("D's session is gone: ") + failure));
    }
    QCOMPARE(QString::fromStdString(server->getLog()).count(QStringLiteral("was silent for")), silentBefore);
    QTRY_VERIFY_WITH_TIMEOUT(AServed(), 15000);
}

void TestTilloraRecovery::silentRouterLosesItsSessions()
{
    // A router that reaches the server through a relay. When the relay stops passing bytes on and
    // closes nothing, as when the router's host drops off the network, nothing of the router
    // arrives any more, its heartbeats included.
    zutest::ZuTestTcpTap relay(static_cast<quint16>(m_service.ServerSslPort()));
    QVERIFY(relay.Listen());
    zutest::ZuTestGlacierRouter far;
    zutest::ZuTestGlacierRouter::Settings settings = m_service.RouterSettings();
    settings.serverPort = relay.ListeningPort();
    QString error;
    QVERIFY2(far.Start(settings, &error), qPrintable(error));
    const FarmTestData &data = m_service.Data();
    ZuTilloraServer *server = m_service.Server();
    const std::size_t before = server->sessionCount();
    std::unique_ptr<TestGlacierClient> d = m_service.Peer(data.mobileD, far.ClientPort());
    QVERIFY(d);
    QCOMPARE(server->sessionCount(), before + 1);
    QVERIFY(m_a->sendMessageToMobile(data.mobileD.login, 1, "through the relay"));

    relay.Hold();
    QElapsedTimer silent;
    silent.start();
    // The server closes the silent connection within the bound and a half, and D's session and
    // its entry go with it.
    QTRY_COMPARE_WITH_TIMEOUT(server->sessionCount(), before, FarmTestService::RouterSilence * 1500 + 5000);
    qInfo("the sessions of the silent router ended %lld ms after it fell silent", silent.elapsed());
    QVERIFY(QString::fromStdString(server->getLog()).contains(QStringLiteral("was silent for")));
    for (const ZuFarmPushStore::PushEntry &entry : ZuFarmPushStore::instance()->entries())
        QVERIFY(entry.name != data.mobileD.login.toStdString());
    QVERIFY(!m_a->sendMessageToMobile(data.mobileD.login, 2, "gone"));
    // The others, on the service's router, stay served.
    QVERIFY(AServed());

    // The router goes first, so that D's farewell fails at once.
    far.Kill();
    d.reset();
}

void TestTilloraRecovery::serverRestartedUnderClients()
{
    const FarmTestData &data = m_service.Data();
    m_service.StopServer();
    // Nothing to be served while the server is gone.
    QVERIFY(!AServed());
    QString error;
    QVERIFY2(m_service.StartServer(&error), qPrintable(error));

    // Everyone logs in again within the keep-alive period and is served.
    QTRY_VERIFY_WITH_TIMEOUT(AServed(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(Served([&] { return m_b->getDevices(data.ownerB.key.toString(), 0, 0).first == 3; }),
                             15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_c->isConnectedToServer() && m_c->createCallbacks.load() >= 2, 15000);

    // The relay reaches C's new callback object, and no entry of a session gone with the old
    // server (or the old router) answers in its place.
    QTRY_VERIFY_WITH_TIMEOUT(Served([&] { return m_a->sendMessageToMobile(data.centralC.login, 3, "back"); }), 15000);
    const QList<TestCallbackClient::Message> messages = m_c->callbackObject()->messages();
    QVERIFY(!messages.isEmpty());
    QCOMPARE(messages.last().data, QByteArray("back"));
    QMap<std::string, int> names;
    for (const ZuFarmPushStore::PushEntry &entry : ZuFarmPushStore::instance()->entries())
        ++names[entry.name];
    QCOMPARE(names.value(data.centralC.login.toStdString()), 1);
    QCOMPARE(names.value(data.ownerA.login.toStdString()), 1);
    QCOMPARE(names.value(data.ownerB.login.toStdString()), 1);
}

QTEST_GUILESS_MAIN(TestTilloraRecovery)
#include "tst_tillora_recovery.moc"
