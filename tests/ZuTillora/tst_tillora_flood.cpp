// Idle connections to the farm server: a thousand raw connections that never send a byte, to its
// TCP port (open to everyone) and to its SSL port (the router's), stop neither a new router
// connection nor a login, and the server closes each within its idle bound. The server runs in a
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
#include <cstdio>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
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

// Raw TCP connections to 127.0.0.1 that never send anything; closed with the object.
class IdleConnections
{
public:
    IdleConnections() = default;
    IdleConnections(const IdleConnections &) = delete;
    IdleConnections &operator=(const IdleConnections &) = delete;
    ~IdleConnections()
    {
        for (const int fd : m_fds)
            ::close(fd);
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

private:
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
    std::vector<bool> m_closed;
};

} // namespace

class TestTilloraFlood : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void floodLeavesRouterAndLoginsThrough();
    void idleConnectionClosedWithinBound_data();
    void idleConnectionClosedWithinBound();

private:
    bool LogsIn(quint16 routerPort);
    int ServerDescriptors() const;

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
    QByteArray said;
    QElapsedTimer starting;
    starting.start();
    while (!said.contains("ready") && m_server.state() == QProcess::Running && starting.elapsed() < 20000) {
        m_server.waitForReadyRead(200);
        said += m_server.readAllStandardOutput();
    }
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

bool TestTilloraFlood::LogsIn(quint16 routerPort)
{
    const FarmTestData::User &user = m_service.Data().ownerA;
    const std::unique_ptr<tillora::ZuITilloraClient> client = m_service.Client(user.login, user.password, routerPort);
    return client->toIClient()->initialize()
           && client->getCentralControls(user.key.toString(), 0, 0).first == 2;
}

int TestTilloraFlood::ServerDescriptors() const
{
    return QDir(QStringLiteral("/proc/%1/fd").arg(m_server.processId()))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
        .size();
}

void TestTilloraFlood::floodLeavesRouterAndLoginsThrough()
{
    // Half to the TCP port, half to the SSL port: more than the server has descriptors for.
    IdleConnections idle;
    QVERIFY(idle.Open(m_ports[0], Flood / 2));
    QVERIFY(idle.Open(m_ports[2], Flood / 2));
    QElapsedTimer flooded;
    flooded.start();
    // The server runs out of descriptors.
    QTRY_VERIFY_WITH_TIMEOUT(ServerDescriptors() >= Descriptors - 8, 10000);

    // While the test holds every connection open, a router that starts afresh (and needs a new
    // connection to the server) logs clients in again; twice, so that no descriptor that the
    // server happened to free once does it.
    for (int round = 0; round < 2; ++round) {
        QString error;
        QVERIFY2(m_router.Restart(&error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(LogsIn(m_router.ClientPort()), 30000);
    }

    // The server has closed (or refused) every one of them.
    QTRY_COMPARE_WITH_TIMEOUT(idle.Closed(), Flood, 30000);
    qInfo("all %d idle connections were closed %lld ms after they were opened", Flood, flooded.elapsed());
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
    IdleConnections idle;
    QVERIFY(idle.Open(m_ports[port], 1));
    QElapsedTimer open;
    open.start();
    // At the first check after the bound: within half a bound more.
    QTRY_COMPARE_WITH_TIMEOUT(idle.Closed(), 1, IdleBound * 1500 + 2000);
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
