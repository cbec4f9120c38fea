// Strangers' connections to the farm server: a thousand raw connections to its TCP port (open to
// everyone) and to its SSL port (the router's) that never send a byte, and as many to its TCP port
// as it has descriptors left that send Ice heartbeats all along, stop neither a new router
// connection nor a login, and the server closes each within its idle bound (a silent one) or soon
// after it (a talking one). The server runs in a
// child process (this program again, with ZU_FARM_FLOOD_SERVER set) that may hold 256 descriptors,
// so that connections kept open would leave it none for the router.
#include "FarmTestService.h"
#include "ZuServerClientCreator.h"
#include "ZuTestProcess.h"
#include "ZuTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

const char *const ServeVariable = "ZU_FARM_FLOOD_SERVER";
// The child server's descriptors, all told.
const int Descriptors = 256;
// The child server's idle bound, in seconds.
const int IdleBound = 2;
const int Flood = 1000;

// The child: the farm server on the ports and the database the test names ("tcp;udp;ssl;path"),
// with few descriptors, until the test closes its input.
int Serve(const QByteArray &spec)
{
    const QList<QByteArray> parts = spec.split(';');
    if (parts.size() != 4)
        return 2;
    const rlimit limit{Descriptors, Descriptors};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 2;
    std::unique_ptr<zuice::ZuISever> made(tillora::ZuServerClientCreator::CreateServer(
        "127.0.0.1", parts[0].toLong(), parts[1].toLong(), parts[2].toLong(), 8, "127.0.0.1", 0,
        QStringLiteral("farm-host"), QString::fromLocal8Bit(parts[3]), QString(), QString()));
    tillora::ZuTilloraServer *server = dynamic_cast<tillora::ZuTilloraServer *>(made.get());
    server->setIdleBound(IdleBound);
    server->setRouterSilence(FarmTestService::RouterSilence);
    if (!server->initialize()) {
        std::fputs(server->getLog().c_str(), stderr);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}

// Ice's validate-connection message, which serves as a heartbeat: magic "IceP", protocol 1.0,
// encoding 1.0, type 3, no compression, size 14.
const char Heartbeat[14] = {'I', 'c', 'e', 'P', 1, 0, 1, 0, 3, 0, 14, 0, 0, 0};

// Raw TCP connections to 127.0.0.1 that never send anything, or (after SendHeartbeats) send a
// heartbeat every half second; closed with the object.
class StrangerConnections
{
public:
    StrangerConnections() = default;
    StrangerConnections(const StrangerConnections &) = delete;
    StrangerConnections &operator=(const StrangerConnections &) = delete;
    ~StrangerConnections()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_sender.joinable())
            m_sender.join();
        for (const int fd : m_fds)
            ::close(fd);
    }

    // From now on, every connection opened so far sends a heartbeat every half second (a closed
    // one to no effect).
    void SendHeartbeats()
    {
        const std::vector<int> fds = m_fds;
        m_sender = std::thread([this, fds] {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_stop) {
                for (const int fd : fds)
                    ::send(fd, Heartbeat, sizeof Heartbeat, MSG_NOSIGNAL | MSG_DONTWAIT);
                m_wake.wait_for(lock, std::chrono::milliseconds(500), [this] { return m_stop; });
            }
        });
    }

    // Starts count connections to port without waiting for them; false when no socket could be
    // had.
    bool Open(quint16 port, int count)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return false;
            m_fds.push_back(fd);
            m_ports.push_back(port);
            m_closed.push_back(false);
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
                && errno != EINPROGRESS)
                m_closed.back() = true;
        }
        return true;
    }

    // How many the far side has closed or refused by now; what arrived before is read and dropped
    // (an Ice server greets a TCP connection with a message of its own).
    int Closed()
    {
        int closed = 0;
        for (std::size_t i = 0; i < m_fds.size(); ++i) {
            if (!m_closed[i])
                m_closed[i] = FarSideClosed(m_fds[i]);
            closed += m_closed[i] ? 1 : 0;
        }
        return closed;
    }

    // How many of those still open the server has no socket for, in any state, on serverPorts:
    // connections whose last handshake packet the server's full accept queue dropped (their SYN
    // answered with a cookie), which this side alone takes for made. A server's socket is known by
    // both ports: this side's port may be in use towards another of the server's ports too (the
    // router's connections to the SSL port take ports of those to the TCP port).
    int NeverTaken(const QList<quint16> &serverPorts) const { return int(Unseen(serverPorts, nullptr)); }
    // What the server's side of each connection still open and taken is, as the kernel shows it
    // (the first few).
    QStringList Taken(const QList<quint16> &serverPorts) const
    {
        QStringList told;
        Unseen(serverPorts, &told);
        return told;
    }

private:
    // How many of those still open the server has no socket for; the others are told in taken.
    std::size_t Unseen(const QList<quint16> &serverPorts, QStringList *taken) const
    {
        const QHash<quint32, QByteArray> sockets = zutest::SocketsOn(serverPorts);
        std::size_t unseen = 0;
        for (std::size_t i = 0; i < m_fds.size(); ++i) {
            sockaddr_in own{};
            socklen_t size = sizeof own;
            if (m_closed[i] || ::getsockname(m_fds[i], reinterpret_cast<sockaddr *>(&own), &size) != 0)
                continue;
            const auto socket = sockets.constFind(zutest::PortPair(m_ports[i], ntohs(own.sin_port)));
            if (socket == sockets.constEnd())
                ++unseen;
            else if (taken && taken->size() < 8)
                *taken << QStringLiteral("from %1 to %2: %3")
                              .arg(ntohs(own.sin_port))
                              .arg(m_ports[i])
                              .arg(QString::fromLatin1(socket.value()));
        }
        return unseen;
    }

    static bool FarSideClosed(int fd)
    {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 0) <= 0)
            return false;
        char bytes[256];
        for (;;) {
            const ssize_t got = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
            if (got == 0)
                return true;
            if (got < 0)
                return errno != EAGAIN && errno != EWOULDBLOCK;
        }
    }

    std::vector<int> m_fds;
    // The port each went to.
    std::vector<quint16> m_ports;
    std::vector<bool> m_closed;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_sender;
};

// Whether a server on port of 127.0.0.1 accepts a connection now: the connection is made within a
// second (a SYN the server's full queue dropped is sent again only after one; a blocking connect
// ends with the send time-out), and an Ice server greets it with a message of its own within a
// second more.
bool Greets(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const timeval second{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool greeted = false;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        pollfd ready{fd, POLLIN, 0};
        char byte = 0;
        greeted = ::poll(&ready, 1, 1000) > 0 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 1;
    }
    ::close(fd);
    return greeted;
}

} // namespace

class TestTilloraFlood : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void floodLeavesRouterAndLoginsThrough_data();
    void floodLeavesRouterAndLoginsThrough();
    void idleConnectionClosedWithinBound_data();
    void idleConnectionClosedWithinBound();

private:
    bool LogsIn(quint16 routerPort);
    int ServerDescriptors() const;
    // Whether the server is back to few descriptors and accepts connections. A flood may have
    // left it short of descriptors, and its listening socket closed for a while (Ice closes it
    // when an accept finds no descriptor, and opens it again later).
    bool Accepting() const;

    FarmTestService m_service;
    QProcess m_server;
    QList<quint16> m_ports;
    zutest::ZuTestGlacierRouter m_router;
};

void TestTilloraFlood::initTestCase()
{
    QString error;
    QVERIFY2(m_service.Start(&error), qPrintable(error));

    // The flooded server, in a child process of its own.
    m_ports = zutest::FreePorts(3);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ServeVariable), QStringLiteral("%1;%2;%3;%4")
                                                               .arg(m_ports[0])
                                                               .arg(m_ports[1])
                                                               .arg(m_ports[2])
                                                               .arg(m_service.DatabaseName()));
    m_server.setProcessEnvironment(environment);
    zutest::KeepDescriptorsFromChildren();
    m_server.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY2(m_server.waitForStarted(5000), qPrintable(m_server.errorString()));
    const QByteArray said = zutest::WaitUntilSaid(m_server, "ready");
    QVERIFY2(said.contains("ready"), (said + m_server.readAllStandardError()).constData());

    QVERIFY2(m_router.Start(m_service.RouterSettings(m_ports[2]), &error), qPrintable(error));
    QVERIFY(LogsIn(m_router.ClientPort()));
    qInfo("the server holds %d of its %d descriptors", ServerDescriptors(), Descriptors);
}

void TestTilloraFlood::cleanupTestCase()
{
    m_router.Stop();
    m_server.closeWriteChannel();
    if (!m_server.waitForFinished(10000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

// One login and one call through the router. While the server is out of descriptors a call may
// fail (the server cannot open its database for the session's thread): that try counts as not
// logged in, and the caller tries again.
bool TestTilloraFlood::LogsIn(quint16 routerPort)
{
    const FarmTestData::User &user = m_service.Data().ownerA;
    const std::unique_ptr<tillora::ZuITilloraClient> client = m_service.Client(user.login, user.password, routerPort);
    try {
        return client->toIClient()->initialize()
               && client->getCentralControls(user.key.toString(), 0, 0).first == 2;
    } catch (const std::exception &e) {
        qInfo("a login through the router failed: %s", e.what());
        return false;
    }
}

int TestTilloraFlood::ServerDescriptors() const
{
    return QDir(QStringLiteral("/proc/%1/fd").arg(m_server.processId()))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
        .size();
}

bool TestTilloraFlood::Accepting() const
{
    return ServerDescriptors() < Descriptors / 2 && Greets(m_ports[0]);
}

void TestTilloraFlood::floodLeavesRouterAndLoginsThrough_data()
{
    QTest::addColumn<bool>("heartbeats");
    QTest::addColumn<int>("tcp");
    QTest::addColumn<int>("ssl");
    // Half to the TCP port, half to the SSL port: more than the server has descriptors for.
    QTest::newRow("silent") << false << Flood / 2 << Flood / 2;
    // Never idle: only the bound on a connection's life to the TCP port, and the caps on the
    // connections one address keeps open, free the descriptors. As many as the server has
    // descriptors left.
    QTest::newRow("sending heartbeats") << true << Descriptors - 16 << 0;
}

void TestTilloraFlood::floodLeavesRouterAndLoginsThrough()
{
    QFETCH(bool, heartbeats);
    QFETCH(int, tcp);
    QFETCH(int, ssl);
    QVERIFY2(QTest::qWaitFor([this] { return Accepting(); }, 30000), "the server did not accept connections again");
    StrangerConnections idle;
    QVERIFY(idle.Open(m_ports[0], tcp));
    QVERIFY(idle.Open(m_ports[2], ssl));
    if (heartbeats)
        idle.SendHeartbeats();
    QElapsedTimer flooded;
    flooded.start();
    // The flood takes hold: the server runs out of descriptors (TLS handshakes that never end,
    // which hold a descriptor each until the idle bound), or closes the connections one address
    // keeps open past its caps, which are below its descriptor limit. (Each wait below ends at
    // what it saw once: the count may fall again, and a login may fail again while the server is
    // short of descriptors. The waits are bounded by the clock: a look at the server's sockets, or
    // a login, may take a while on a busy machine.)
    QVERIFY2(QTest::qWaitFor([&] { return ServerDescriptors() >= Descriptors - 8 || idle.Closed() > 0; }, 10000),
             qPrintable(QStringLiteral("the server holds %1 descriptors").arg(ServerDescriptors())));

    // While the test holds every connection open, a router that starts afresh (and needs a new
    // connection to the server) logs clients in again; twice, so that no descriptor that the
    // server happened to free once does it.
    for (int round = 0; round < 2; ++round) {
        QString error;
        QVERIFY2(m_router.Restart(&error), qPrintable(error));
        QElapsedTimer waited;
        waited.start();
        int tries = 0;
        const auto logsIn = [&] {
            ++tries;
            return LogsIn(m_router.ClientPort());
        };
        QVERIFY2(QTest::qWaitFor(logsIn, 30000),
                 qPrintable(QStringLiteral("no login through the router in round %1: %2 tries in %3 ms")
                                .arg(round)
                                .arg(tries)
                                .arg(waited.elapsed())));
        qInfo("round %d: logged in at the %d. try, after %lld ms", round, tries, waited.elapsed());
    }

    // The server has closed (or refused) every one of them, or never took it. Those whose handshake
    // its full accept queue left half-made come in as it sends its half again (after 1, 2, 4, 8,
    // 16 and 32 s), or as their own bytes are sent again. The sum is seen once: one that comes in
    // is neither never taken nor closed until the server closes it.
    int gone = 0;
    QVERIFY2(QTest::qWaitFor([&] { return (gone = idle.Closed() + idle.NeverTaken(m_ports)) == tcp + ssl; }, 120000),
             qPrintable(QStringLiteral("%1 of %2 connections closed or never taken; the server's side of the others: %3")
                            .arg(gone)
                            .arg(tcp + ssl)
                            .arg(idle.Taken(m_ports).join(QLatin1String("; ")))));
    qInfo("all %d connections were closed %lld ms after they were opened", tcp + ssl, flooded.elapsed());
}

void TestTilloraFlood::idleConnectionClosedWithinBound_data()
{
    QTest::addColumn<int>("port");
    QTest::newRow("tcp, open to everyone") << 0;
    // Closed when its TLS handshake does not end within the bound.
    QTest::newRow("ssl, the router's") << 2;
}

void TestTilloraFlood::idleConnectionClosedWithinBound()
{
    QFETCH(int, port);
    QVERIFY2(QTest::qWaitFor([this] { return Accepting(); }, 30000), "the server did not accept connections again");
    StrangerConnections idle;
    QVERIFY(idle.Open(m_ports[port], 1));
    QElapsedTimer open;
    open.start();
    // At the first check after the bound (within half a bound more), after the close message
    // that the silent peer does not answer (within a second more).
    QTRY_COMPARE_WITH_TIMEOUT(idle.Closed(), 1, IdleBound * 1500 + zuice::ZuAServer::CloseSeconds * 1000 + 2000);
    qInfo("closed after %lld ms", open.elapsed());
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QByteArray serve = qgetenv(ServeVariable);
    if (!serve.isEmpty())
        return Serve(serve);
    TestTilloraFlood test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tillora_flood.moc"
