// What a peer can make each Ice server of the suite hold: the farm server's echo port, the server
// base with nothing added, the Ice file server and the translation server, each in a child
// process of its own (this program again, with ZU_BOUNDS_SERVER set), reached over raw TCP
// connections that speak Ice's framing by hand. A peer that sends and never reads leaves the
// server's memory within a small bound and loses its connection, and many of them together leave it
// within the server's budget; a message half sent, or trickled in, does not hold its connection
// past the server's bound; strangers' connections past the caps keep nobody out; while a reader of
// its answers, however slowly it reads a full read-ahead, the engine's transfers, a client that
// compresses its calls and the file service's own client get everything.
#include "DiskFileDevice.h"
#include "FileDownloadThread.h"
#include "FileServerAddress.h"
#include "FileTransListenerT.h"
#include "IFileClient.h"
#include "ServerTranslater.h"
#include "ZuFTException.h"
#include "ZuAServer.h"
#include "ZuFileTransfer.h"
#include "ZuServerBounds.h"
#include "ZuServerClientCreator.h"
#include "ZuTestCerts.h"
#include "ZuTestProcess.h"
#include "ZuTestSupport.h"
#include "ZuTilloraServer.h"

#include <Ice/Ice.h>
#include <zubs.h>
#include <zuft.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <atomic>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char *const ServeVariable = "ZU_BOUNDS_SERVER";
// The idle bound of the farm server and of the server base, in seconds: the time-out of their
// endpoints too.
const int IdleBound = 2;
const int PoolMax = 8;
// The file every read asks for, on the file server's device, and the most one read answers.
const char *const BigFile = "big.bin";
const int ReadAnswer = 512 * 1024;
// The size of the pings a hostile peer sends: a quarter of the largest message Ice takes by default.
// Each ping is held several times over while a thread of the pool echoes it (the request, its
// bytes, the answer) and each thread's heap keeps what it freed, which is the pool's share,
// whoever sends, and grows with the size of the messages: the pings are kept small enough for the
// rows to weigh what the peer adds.
const int HostilePing = 256 * 1024;
// What a server may come to hold for one hostile peer: the bound on a connection (12 MiB), what
// the pool's threads hold of the messages they serve and what their heaps keep of it; far below
// what the peer asks for.
const qint64 HeldWithin = qint64(96) << 20;
// What the hostile peer asks for in all: far beyond the bound, and within what the machine can
// give a server that holds it all.
const qint64 AnswersAsked = qint64(256) << 20;
// What a server may come to hold for all its peers together: its budget (48 MiB), what the pool's
// threads hold of the messages they serve, and what connections being closed hold until Ice has
// closed them; the "128 MiB above its idle level" a server keeps to whatever its peers do.
const qint64 BudgetWithin = qint64(128) << 20;
// The descriptor limit a child server is started with, when set (the test's own is the system's).
const char *const DescriptorLimitVariable = "ZU_BOUNDS_DESCRIPTOR_LIMIT";
// A header that claims a message of 1,000,000 bytes, the most Ice takes being 1 MiB.
const int HalfSentClaim = 1000000;

enum class Kind { Farm, Base, File, Translation };

// The server base with nothing added.
class PlainServer : public zuice::ZuAServer
{
public:
    PlainServer(long tcpPort, long udpPort, long sslPort)
        : zuice::ZuAServer("Plain", "127.0.0.1", tcpPort, udpPort, sslPort, PoolMax)
    {
    }

    void onCreateAdapter(Ice::ObjectAdapterPtr) override {}
};

// Translates every text into itself.
class SameText : public ServerTranslaterListener
{
public:
    bool TranslateWord(const QString &text, QString &translation) override
    {
        translation = text;
        return true;
    }
};

// The child: one server of the kind the test names ("kind;tcp;udp;ssl;folder"), until the test
// closes its input.
int Serve(const QByteArray &spec)
{
    const QList<QByteArray> parts = spec.split(';');
    if (parts.size() != 5)
        return 2;
    const Kind kind = static_cast<Kind>(parts[0].toInt());
    const long tcp = parts[1].toLong();
    const long udp = parts[2].toLong();
    const long ssl = parts[3].toLong();
    const QByteArray descriptorLimit = qgetenv(DescriptorLimitVariable);
    if (!descriptorLimit.isEmpty()) {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = rlim_t(descriptorLimit.toLong());
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 3;
    }
    std::unique_ptr<zuice::ZuISever> farm;
    std::unique_ptr<PlainServer> base;
    std::unique_ptr<zuft::IFileSever> files;
    std::unique_ptr<ServerTranslater> translater;
    bool started = false;
    std::string log;
    switch (kind) {
    case Kind::Farm: {
        farm.reset(tillora::ZuServerClientCreator::CreateServer("127.0.0.1", tcp, udp, ssl, PoolMax, "127.0.0.1", 0,
                                                                 nullptr));
        dynamic_cast<tillora::ZuTilloraServer &>(*farm).setIdleBound(IdleBound);
        started = farm->initialize();
        log = farm->getLog();
        break;
    }
    case Kind::Base:
        base = std::make_unique<PlainServer>(tcp, udp, ssl);
        base->setIdleBound(IdleBound);
        started = base->initialize();
        log = base->getLog();
        break;
    case Kind::File:
        files.reset(zuft::ZuFileTransfer::CreateServer("127.0.0.1", tcp, udp, ssl,
                                                       *new zuft::DiskFileDevice(QString::fromLocal8Bit(parts[4])),
                                                       PoolMax));
        started = bool(files);
        log = zuft::ZuFileTransfer::message;
        break;
    case Kind::Translation:
        translater = std::make_unique<ServerTranslater>("127.0.0.1", tcp, udp, ssl, new SameText);
        started = translater->isServing();
        break;
    }
    if (!started) {
        std::fputs(log.c_str(), stderr);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    // What the server logged (the translation server logs to the process's error output).
    log = farm ? farm->getLog() : base ? base->getLog() : files ? files->getLog() : std::string();
    std::fputs(log.c_str(), stdout);
    std::fflush(stdout);
    return 0;
}

// One request message of Ice's protocol (twoway, request id 1) to identity's operation, with the
// parameters params writes.
QByteArray Request(const Ice::CommunicatorPtr &communicator, const std::string &identity,
                   const std::string &operation, Ice::OperationMode mode,
                   const std::function<void(Ice::OutputStream &)> &params)
{
    Ice::OutputStream out(communicator);
    // Magic, protocol 1.0, encoding 1.0, a request, no compression.
    const Ice::Byte header[] = {'I', 'c', 'e', 'P', 1, 0, 1, 0, 0, 0};
    out.writeBlob(header, sizeof header);
    out.write(Ice::Int(0));
    out.write(Ice::Int(1));
    out.write(Ice::stringToIdentity(identity));
    out.write(std::vector<std::string>());
    out.write(operation, false);
    out.write(static_cast<Ice::Byte>(mode));
    out.writeSize(0);
    out.startEncapsulation();
    params(out);
    out.endEncapsulation();
    std::vector<Ice::Byte> bytes;
    out.finished(bytes);
    QByteArray message(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
    const qint32 size = qToLittleEndian(qint32(message.size()));
    message.replace(10, 4, reinterpret_cast<const char *>(&size), 4);
    return message;
}

QByteArray Ping(const Ice::CommunicatorPtr &communicator, int size)
{
    return Request(communicator, "zupingpang", "ping", Ice::Idempotent,
                   [size](Ice::OutputStream &out) { out.write(std::string(std::size_t(size), 'p')); });
}

QByteArray Read(const Ice::CommunicatorPtr &communicator, qint64 offset, int length)
{
    return Request(communicator, "ZuFileReader", "read", Ice::Normal, [offset, length](Ice::OutputStream &out) {
        out.write(Ice::Long(offset));
        out.write(Ice::Long(length));
        out.write(zuft::zFilePtr(new zuft::zFile("", BigFile, 0, "")));
        out.writePendingValues();
    });
}

QByteArray Translate(const Ice::CommunicatorPtr &communicator, int size)
{
    return Request(communicator, "theTranslater", "transWord", Ice::Idempotent, [size](Ice::OutputStream &out) {
        const zubs::zTransWordSeq words{new zubs::zTransWord(std::string(std::size_t(size), 't'))};
        out.write(words);
        out.writePendingValues();
    });
}

// A raw TCP connection to a port of 127.0.0.1, closed with the object.
class RawPeer
{
public:
    RawPeer() = default;
    RawPeer(const RawPeer &) = delete;
    RawPeer &operator=(const RawPeer &) = delete;
    ~RawPeer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // receiveBuffer: the socket's receive buffer in bytes (0: the system's), so that little of
    // what the server sends waits in this end's kernel. source: the address this end has, another
    // of the loopback range than 127.0.0.1 for a stranger the server tells from the others (0:
    // the system's choice).
    bool Open(quint16 port, int receiveBuffer = 0, quint32 source = 0)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_closed = false;
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return false;
        if (receiveBuffer > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        if (source != 0) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl(source);
            if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
                return false;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return true;
        m_error = errno;
        return false;
    }

    // The error of the last Open that failed.
    QString Error() const { return QString::fromLocal8Bit(std::strerror(m_error)); }

    // Sends what it can of bytes at once; false when the far side has closed.
    bool SendNow(const QByteArray &bytes)
    {
        const ssize_t sent = ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        return sent >= 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }

    // Whether the far side has closed: its end of the stream has come (bytes before it are read
    // and dropped), or the socket failed.
    bool FarSideClosed()
    {
        char bytes[65536];
        for (;;) {
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 0) <= 0)
                return m_closed;
            if (ready.revents & (POLLERR | POLLHUP))
                return true;
            const ssize_t read = ::recv(m_fd, bytes, sizeof bytes, MSG_DONTWAIT);
            if (read == 0 || (read < 0 && errno != EAGAIN && errno != EINTR))
                return m_closed = true;
            if (read < 0)
                return m_closed;
        }
    }

    // Sends bytes whole; false when the far side closed first, or the deadline passed.
    bool Send(const QByteArray &bytes, const QDeadlineTimer &deadline)
    {
        qint64 done = 0;
        while (done < bytes.size()) {
            pollfd ready{m_fd, POLLOUT, 0};
            const int waited = ::poll(&ready, 1, int(qBound<qint64>(0, deadline.remainingTime(), 100)));
            if (waited < 0 && errno != EINTR)
                return false;
            if (ready.revents & (POLLERR | POLLHUP))
                return false;
            if (!(ready.revents & POLLOUT)) {
                if (deadline.hasExpired())
                    return false;
                continue;
            }
            const ssize_t sent = ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done),
                                        MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return false;
            done += std::max<ssize_t>(sent, 0);
        }
        return true;
    }

    // Up to count bytes that arrive within ms; fewer when the far side closed or the time is up.
    QByteArray Receive(qint64 count, int ms)
    {
        QByteArray got;
        const QDeadlineTimer deadline(ms);
        char bytes[65536];
        while (got.size() < count && !m_closed) {
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, int(qMax<qint64>(0, deadline.remainingTime()))) <= 0)
                break;
            const ssize_t read = ::recv(m_fd, bytes, size_t(qMin<qint64>(sizeof bytes, count - got.size())), 0);
            if (read <= 0) {
                m_closed = read == 0 || (errno != EAGAIN && errno != EINTR);
                break;
            }
            got.append(bytes, int(read));
        }
        return got;
    }

    // The port of this end.
    quint16 LocalPort() const
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        return ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) == 0 ? ntohs(address.sin_port) : 0;
    }

private:
    int m_fd = -1;
    bool m_closed = false;
    int m_error = 0;
};

// A request whose header claims HalfSentClaim bytes, of which body bytes follow (its own, then
// filler).
QByteArray HalfSent(const Ice::CommunicatorPtr &communicator, int body)
{
    QByteArray message = Ping(communicator, 64);
    const qint32 claim = qToLittleEndian(qint32(HalfSentClaim));
    message.replace(10, 4, reinterpret_cast<const char *>(&claim), 4);
    message.append(QByteArray(qMax(0, 14 + body - message.size()), 'h'));
    return message.left(14 + body);
}

// One ping of the echo service over a new connection from source (0: 127.0.0.1) to port: empty
// when its answer came, else what went wrong.
QString PingRoundTrip(const Ice::CommunicatorPtr &communicator, quint16 port, quint32 source = 0)
{
    RawPeer peer;
    if (!peer.Open(port, 0, source))
        return QStringLiteral("could not connect: %1").arg(peer.Error());
    // The server's greeting, then the answer: each a header with its type (3, then 2).
    const QByteArray greeting = peer.Receive(14, 5000);
    if (greeting.size() != 14 || greeting.at(8) != 3)
        return QStringLiteral("no greeting (%1 bytes)").arg(greeting.size());
    if (!peer.Send(Ping(communicator, 16), QDeadlineTimer(5000)))
        return QStringLiteral("the ping could not be sent");
    const QByteArray answer = peer.Receive(14, 5000);
    if (answer.size() != 14 || answer.at(8) != 2)
        return QStringLiteral("no answer (%1 bytes)").arg(answer.size());
    return QString();
}

// Whether the server's end of the TCP connection from peerPort to serverPort on 127.0.0.1 is still
// established: once the server has closed it, it is not, although what the server had sent may
// still be on its way to the peer. Found without reading or sending anything.
bool ServerKeeps(quint16 serverPort, quint16 peerPort)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = "0100007F:" + QByteArray::number(serverPort, 16).toUpper().rightJustified(4, '0');
    const QByteArray remote = "0100007F:" + QByteArray::number(peerPort, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // "sl local_address rem_address st ...", the state 01 being ESTABLISHED.
        if (fields.size() > 3 && fields[1] == local && fields[2] == remote)
            return fields[3] == "01";
    }
    return false;
}

// A value of /proc/<pid>/status, in bytes: "VmRSS" (what the process holds now) or "VmHWM" (the
// most it has held); -1 when it cannot be read.
qint64 Memory(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// One server of the test's in a child process, on three ports that were free a moment ago; the
// working folder (with the IceSSL files) is the test's.
class ChildServer
{
public:
    ChildServer() = default;
    ChildServer(const ChildServer &) = delete;
    ChildServer &operator=(const ChildServer &) = delete;
    ~ChildServer()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            zutest::EndProcess(m_process);
    }

    // descriptorLimit: the child's descriptor limit (0: the test's own).
    bool Start(Kind kind, const QString &folder, QString *error, int descriptorLimit = 0)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_ports = zutest::FreePorts(3);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            if (descriptorLimit > 0)
                environment.insert(QString::fromLatin1(DescriptorLimitVariable), QString::number(descriptorLimit));
            environment.insert(QString::fromLatin1(ServeVariable), QStringLiteral("%1;%2;%3;%4;%5")
                                                                       .arg(int(kind))
                                                                       .arg(m_ports[0])
                                                                       .arg(m_ports[1])
                                                                       .arg(m_ports[2])
                                                                       .arg(folder));
            m_process.setProcessEnvironment(environment);
            m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_process.start(QCoreApplication::applicationFilePath(), QStringList());
            if (!m_process.waitForStarted(20000)) {
                *error = m_process.errorString();
                return false;
            }
            const QByteArray said = zutest::WaitUntilSaid(m_process, "ready");
            if (said.contains("ready"))
                return true;
            // A port taken by another program meanwhile: again with new ones. (What the child
            // said on its error output is in this program's.)
            *error = QString::fromLocal8Bit(said);
            zutest::EndProcess(m_process);
        }
        return false;
    }

    // Ends the server; what it logged (the server base's, the farm server's and the file server's
    // log).
    QByteArray Stop()
    {
        m_process.closeWriteChannel();
        QByteArray said;
        QDeadlineTimer deadline(20000);
        while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            m_process.waitForReadyRead(200);
            said += m_process.readAllStandardOutput();
        }
        return said + m_process.readAllStandardOutput();
    }

    quint16 TcpPort() const { return m_ports.value(0); }
    quint16 UdpPort() const { return m_ports.value(1); }
    quint16 SslPort() const { return m_ports.value(2); }
    qint64 Pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QList<quint16> m_ports;
};

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestServerBounds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unreadAnswersStayBounded_data();
    void unreadAnswersStayBounded();
    void slowReaderOfAFullReadAheadGetsEverything();
    void fileClientReadsAtFullReadAhead();
    void fileClientWritesAndReadsWhole_data();
    void fileClientWritesAndReadsWhole();
    void halfSentRequestIsClosed_data();
    void halfSentRequestIsClosed();
    void slowReaderOfTheEchoPortIsClosed();
    void manyStrangersStayWithinTheBudget_data();
    void manyStrangersStayWithinTheBudget();
    void halfSentRequestsStayWithinTheBudget();
    void strangersBeyondTheCapsKeepNobodyOut();
    void silentConnectionIsClosed_data();
    void silentConnectionIsClosed();
    void trickledMessageIsClosed_data();
    void trickledMessageIsClosed();
    void compressedCallsKeepTheirConnection();
    void parallelTransfersGetEverything();

private:
    // The request a row sends, again and again.
    QByteArray RequestOf(const QString &request, int size) const;

    std::unique_ptr<zutest::ZuTestCertsFolder> m_folder;
    QString m_files;
    QByteArray m_big;
    Ice::CommunicatorPtr m_ice;
};

void TestServerBounds::initTestCase()
{
    m_folder = std::make_unique<zutest::ZuTestCertsFolder>();
    QVERIFY2(m_folder->IsValid(), qPrintable(m_folder->Error()));
    // What the file server serves: 48 MiB of random bytes.
    m_files = m_folder->Path() + QStringLiteral("/files");
    QVERIFY(QDir().mkpath(m_files));
    m_big.resize(48 << 20);
    QRandomGenerator(57).fillRange(reinterpret_cast<quint32 *>(m_big.data()), m_big.size() / 4);
    QFile big(m_files + QLatin1Char('/') + QLatin1String(BigFile));
    QVERIFY(big.open(QIODevice::WriteOnly) && big.write(m_big) == m_big.size());
    big.close();
    zutest::KeepDescriptorsFromChildren();
    m_ice = Ice::initialize();
}

void TestServerBounds::cleanupTestCase()
{
    if (m_ice)
        m_ice->destroy();
    m_folder.reset();
}

QByteArray TestServerBounds::RequestOf(const QString &request, int size) const
{
    if (request == QLatin1String("ping"))
        return Ping(m_ice, size);
    if (request == QLatin1String("read"))
        return Read(m_ice, 0, size);
    return Translate(m_ice, size);
}

void TestServerBounds::unreadAnswersStayBounded_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("request");
    // The size of the request's text, or of the read it asks for.
    QTest::addColumn<int>("size");
    // What one answer holds, about.
    QTest::addColumn<int>("answer");
    // The most requests sent, and what the server may come to hold.
    QTest::addColumn<int>("requests");
    QTest::addColumn<qint64>("within");

    QTest::newRow("farm server's echo port, pings of 256 KiB")
        << Kind::Farm << "ping" << HostilePing << HostilePing << INT_MAX << HeldWithin;
    QTest::newRow("server base, pings of 256 KiB")
        << Kind::Base << "ping" << HostilePing << HostilePing << INT_MAX << HeldWithin;
    QTest::newRow("file server, reads of 512 KiB")
        << Kind::File << "read" << ReadAnswer << ReadAnswer << INT_MAX << HeldWithin;
    // Answers of a few dozen bytes, each of which Ice keeps in a message and a stream of its own
    // while it waits: what they cost beyond their bytes is counted too, so the connection is
    // closed before they hold much more than the bound.
    QTest::newRow("file server, 180,000 reads of one byte")
        << Kind::File << "read" << 1 << 64 << 180000 << (qint64(32) << 20);
    // Texts about as large as what the browser's client sends in a whole request at most (250
    // pieces of up to 100 characters). Up to twenty texts are translated at once (the server's
    // threads), each held several times over meanwhile (as UTF-8 and UTF-16, in the request and in
    // the answer) and each thread's heap keeping what it freed: that share is the pool's, whoever
    // sends, and grows with the size of the texts, so the texts are kept to the size of an honest
    // request for the row to weigh what the peer adds.
    QTest::newRow("translation server, texts of 64 KiB")
        << Kind::Translation << "translate" << 64 * 1024 << 64 * 1024 << INT_MAX << HeldWithin;
}

// One connection sends requests whose answers come to far more than the bound, and never reads:
// the server closes it and never holds much of what it was asked for.
void TestServerBounds::unreadAnswersStayBounded()
{
    QFETCH(Kind, kind);
    QFETCH(QString, request);
    QFETCH(int, size);
    QFETCH(int, answer);
    QFETCH(int, requests);
    QFETCH(qint64, within);

    ChildServer server;
    QString error;
    QVERIFY2(server.Start(kind, m_files, &error), qPrintable(error));
    const qint64 before = Memory(server.Pid(), "VmRSS");
    QVERIFY(before > 0);

    // Many small requests go out in batches.
    const QByteArray one = RequestOf(request, size);
    const int perSend = requests == INT_MAX ? 1 : qMax(1, (256 * 1024) / one.size());
    QByteArray message;
    for (int i = 0; i < perSend; ++i)
        message += one;
    // Little of what the server sends can wait in this end's kernel: the server keeps it.
    RawPeer peer;
    QVERIFY(peer.Open(server.TcpPort(), 64 * 1024));
    qint64 asked = 0;
    const int most = requests;
    requests = 0;
    const QDeadlineTimer sending(5000);
    while (asked < AnswersAsked && requests < most && peer.Send(message, sending)) {
        asked += qint64(answer) * perSend;
        requests += perSend;
    }
    // What was asked is answered (or the connection closed) meanwhile.
    const quint16 port = peer.LocalPort();
    const bool closed = QTest::qWaitFor([&] { return !ServerKeeps(server.TcpPort(), port); }, 10000);
    const qint64 held = Memory(server.Pid(), "VmHWM") - before;
    qInfo("%d requests (%d bytes each) asked for %lld MiB of answers; the server came to hold %lld MiB more",
          requests, message.size(), asked >> 20, held >> 20);
    QVERIFY2(held < within, qPrintable(QStringLiteral("%1 MiB").arg(held >> 20)));
    QVERIFY(closed);
}

// A peer that asks for the file client's full read-ahead (16 MiB) in one go, spread over four
// connections as the client spreads it, and reads the answers at a tenth of what the server could
// send, gets every one of them.
void TestServerBounds::slowReaderOfAFullReadAheadGetsEverything()
{
    ChildServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_files, &error), qPrintable(error));
    const int connections = 4;
    const int reads = (16 << 20) / ReadAnswer / connections;
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int c = 0; c < connections; ++c) {
        peers.push_back(std::make_unique<RawPeer>());
        QVERIFY(peers.back()->Open(server.TcpPort(), 64 * 1024));
        QByteArray requests;
        for (int i = 0; i < reads; ++i)
            requests += Read(m_ice, qint64(c * reads + i) * ReadAnswer, ReadAnswer);
        QVERIFY(peers.back()->Send(requests, QDeadlineTimer(5000)));
    }

    // On each connection the server's greeting, then one reply per read: each message a 14-byte
    // header with its type and size. About 5 MB/s in all: 16 MiB in 3 s or so.
    for (int r = 0; r <= reads; ++r) {
        for (const std::unique_ptr<RawPeer> &peer : peers) {
            const QByteArray header = peer->Receive(14, 30000);
            QCOMPARE(header.size(), 14);
            QVERIFY(header.startsWith("IceP"));
            QCOMPARE(int(header.at(8)), r == 0 ? 3 : 2);
            qint64 left = qFromLittleEndian<qint32>(header.constData() + 10) - 14;
            while (left > 0) {
                const QByteArray part = peer->Receive(qMin<qint64>(left, 64 * 1024), 30000);
                QVERIFY2(!part.isEmpty(), "the server closed the connection of a reader");
                left -= part.size();
                QTest::qSleep(qMax(1, part.size() / 5000));
            }
        }
    }
    for (const std::unique_ptr<RawPeer> &peer : peers)
        QVERIFY(ServerKeeps(server.TcpPort(), peer->LocalPort()));
}

// The file service's own client, in the test's process, reads the 48 MiB file through the server
// at its full read-ahead, whole.
void TestServerBounds::fileClientReadsAtFullReadAhead()
{
    ChildServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_files, &error), qPrintable(error));
    const QString local = m_folder->Path() + QStringLiteral("/local");
    QVERIFY(QDir().mkpath(local));
    zuft::FileServerAddress address;
    address.host = QStringLiteral("127.0.0.1");
    address.tcpPort = server.TcpPort();
    address.udpPort = server.UdpPort();
    address.sslPort = server.SslPort();

    auto finished = std::make_shared<std::atomic<int>>(0);
    auto failed = std::make_shared<std::atomic<int>>(0);
    auto *thread = new zuft::FileDownloadThread(
        QSharedPointer<zuft::IIODevice>(new zuft::DiskFileDevice(local)),
        std::make_shared<zuft::File>("", BigFile, 0, ""), address,
        new zuft::FileTransListenerT<>([finished, failed](std::shared_ptr<zuft::File>, std::int64_t, std::int64_t,
                                                          bool end, bool failure) {
            *finished += end ? 1 : 0;
            *failed += failure ? 1 : 0;
        }));
    thread->start();
    QTRY_VERIFY_WITH_TIMEOUT(*finished + *failed > 0, 60000);
    QCOMPARE(failed->load(), 0);
    QFile copy(local + QLatin1Char('/') + QLatin1String(BigFile));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(QCryptographicHash::hash(copy.readAll(), QCryptographicHash::Sha256),
             QCryptographicHash::hash(m_big, QCryptographicHash::Sha256));
}

void TestServerBounds::fileClientWritesAndReadsWhole_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("tcp") << int(zuft::DeliveryTwoway);
    QTest::newRow("ssl") << int(zuft::DeliveryTwowaySecure);
}

// The file client writes the 48 MiB file to the server block by block, each block a request of
// 100 KiB, and reads it back: four times the bound in requests, and as much in answers, go over
// its connection, served and answered one after another, and none of it stays counted.
void TestServerBounds::fileClientWritesAndReadsWhole()
{
    QFETCH(int, mode);
    ChildServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_files, &error), qPrintable(error));
    const std::unique_ptr<zuft::IFileClient> client(zuft::ZuFileTransfer::CreateClient(
        "127.0.0.1", server.TcpPort(), server.UdpPort(), server.SslPort(), zuft::DeliveryMode(mode), 5000));
    QVERIFY2(client, zuft::ZuFileTransfer::message.c_str());
    const std::string name = "written" + std::to_string(mode) + ".bin";
    const auto file = std::make_shared<zuft::File>("", name, m_big.size(), "v");
    const int block = 102400;
    QByteArray back;
    try {
        QVERIFY(client->BeginWrite(file));
        for (qint64 offset = 0; offset < m_big.size(); offset += block) {
            const char *begin = m_big.constData() + offset;
            const auto package = std::make_shared<zuft::Package>(
                *file, offset, std::vector<std::uint8_t>(begin, begin + qMin<qint64>(block, m_big.size() - offset)));
            QCOMPARE(client->Write(package), zuft::ResultOk);
        }
        while (back.size() < m_big.size()) {
            const std::shared_ptr<zuft::Buffer> buffer = client->Read(back.size(), ReadAnswer, file);
            QCOMPARE(buffer->result, zuft::ResultOk);
            QVERIFY(!buffer->data.empty());
            back.append(reinterpret_cast<const char *>(buffer->data.data()), int(buffer->data.size()));
        }
    } catch (const zuft::ZuFTException &) {
        QFAIL(qPrintable(QStringLiteral("a call failed after %1 MiB written and %2 MiB read: %3")
                             .arg(QFileInfo(m_files + QLatin1Char('/') + QString::fromStdString(name) + ".zuupload")
                                      .size() >> 20)
                             .arg(back.size() >> 20)
                             .arg(QString::fromStdString(client->getLog()))));
    }
    QCOMPARE(QCryptographicHash::hash(back, QCryptographicHash::Sha256),
             QCryptographicHash::hash(m_big, QCryptographicHash::Sha256));
}

void TestServerBounds::halfSentRequestIsClosed_data()
{
    QTest::addColumn<Kind>("kind");
    // The time-out of the server's endpoints, in seconds.
    QTest::addColumn<int>("timeout");
    QTest::newRow("farm server's echo port") << Kind::Farm << IdleBound;
    QTest::newRow("server base") << Kind::Base << IdleBound;
    QTest::newRow("file server") << Kind::File << zuicebounds::ZuServerBounds::DefaultTimeoutSeconds;
    QTest::newRow("translation server") << Kind::Translation << zuicebounds::ZuServerBounds::DefaultTimeoutSeconds;
}

// A request whose header claims 1,000 bytes, of which 5 follow: the connection is closed once the
// rest has not come for the time-out (Ice's idle check leaves a message under way alone).
void TestServerBounds::halfSentRequestIsClosed()
{
    QFETCH(Kind, kind);
    QFETCH(int, timeout);
    ChildServer server;
    QString error;
    QVERIFY2(server.Start(kind, m_files, &error), qPrintable(error));
    QByteArray half = Ping(m_ice, 1000 - 64).left(14 + 5);
    half.replace(10, 4, QByteArray::fromHex("e8030000"));
    RawPeer peer;
    QVERIFY(peer.Open(server.TcpPort()));
    QVERIFY(peer.Send(half, QDeadlineTimer(5000)));
    QElapsedTimer open;
    open.start();
    const quint16 port = peer.LocalPort();
    QTRY_VERIFY_WITH_TIMEOUT(!ServerKeeps(server.TcpPort(), port), timeout * 1000 + 3000);
    qInfo("closed after %lld ms", open.elapsed());
}

// A peer that asks the farm server's echo port for more answers than the sockets of both ends take
// (within the bound on what the server holds for it), then sends nothing more and reads them
// slowly, but steadily enough for the server's writes to move on within the time-out, loses the
// connection soon after the bound on its life.
void TestServerBounds::slowReaderOfTheEchoPortIsClosed()
{
    ChildServer server;
    QString error;
    QVERIFY2(server.Start(Kind::Farm, m_files, &error), qPrintable(error));
    RawPeer peer;
    QVERIFY(peer.Open(server.TcpPort(), 256 * 1024));
    const QByteArray ping = Ping(m_ice, 64 * 1024);
    QByteArray pings;
    for (int i = 0; i < 192; ++i)
        pings += ping;
    QVERIFY(peer.Send(pings, QDeadlineTimer(5000)));
    QElapsedTimer open;
    open.start();
    const quint16 port = peer.LocalPort();
    // About 1 MiB a second: the 12 MiB asked for would take ten seconds.
    bool kept = true;
    qint64 read = 0;
    while (kept && open.elapsed() < IdleBound * 1000 + 3000) {
        read += peer.Receive(256 * 1024, 100).size();
        QTest::qSleep(200);
        kept = ServerKeeps(server.TcpPort(), port);
    }
    qInfo("closed after %lld ms, %lld KiB read", open.elapsed(), read >> 10);
    QVERIFY(!kept);
}

void TestServerBounds::manyStrangersStayWithinTheBudget_data()
{
    unreadAnswersStayBounded_data();
}

// 36 strangers' connections: 24 ask for 10 MiB of answers each and read none, 8 ask as much and
// read a quarter of a MiB every half second, 4 send 900,000 bytes of a message of 1,000,000 and
// stop; none of them alone passes its connection's bound, all together far more than the server's
// budget. The server comes to hold no more than its budget allows, and serves an honest ping (the
// file server: its own client's reads; the translation server: a text) meanwhile.
void TestServerBounds::manyStrangersStayWithinTheBudget()
{
    QFETCH(Kind, kind);
    QFETCH(QString, request);
    QFETCH(int, size);
    QFETCH(int, answer);
    QFETCH(int, requests);
    if (requests != INT_MAX)
        QSKIP("a row of one connection's");

    ChildServer server;
    QString error;
    QVERIFY2(server.Start(kind, m_files, &error), qPrintable(error));
    const qint64 before = Memory(server.Pid(), "VmRSS");
    QVERIFY(before > 0);

    const QByteArray one = RequestOf(request, size);
    QByteArray asking;
    for (qint64 asked = 0; asked < (qint64(10) << 20); asked += answer)
        asking += one;
    const int silent = 24;
    const int slow = 8;
    std::vector<std::unique_ptr<RawPeer>> peers;
    int sent = 0;
    for (int p = 0; p < silent + slow; ++p) {
        peers.push_back(std::make_unique<RawPeer>());
        QVERIFY(peers.back()->Open(server.TcpPort(), 64 * 1024));
        // The server may close a connection before it has read everything.
        sent += peers.back()->Send(asking, QDeadlineTimer(10000)) ? 1 : 0;
    }
    const QByteArray halfSent = HalfSent(m_ice, 900000);
    for (int p = 0; p < 4; ++p) {
        peers.push_back(std::make_unique<RawPeer>());
        QVERIFY(peers.back()->Open(server.TcpPort()));
        peers.back()->Send(halfSent, QDeadlineTimer(10000));
    }

    // Meanwhile, an honest caller is served.
    switch (kind) {
    case Kind::Farm:
    case Kind::Base: {
        const QString failed = PingRoundTrip(m_ice, server.TcpPort());
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        break;
    }
    case Kind::File: {
        const std::unique_ptr<zuft::IFileClient> client(zuft::ZuFileTransfer::CreateClient(
            "127.0.0.1", server.TcpPort(), server.UdpPort(), server.SslPort(), zuft::DeliveryTwoway, 10000));
        QVERIFY2(client, zuft::ZuFileTransfer::message.c_str());
        const auto file = std::make_shared<zuft::File>("", BigFile, 0, "");
        for (int r = 0; r < 8; ++r) {
            try {
                const std::shared_ptr<zuft::Buffer> buffer = client->Read(qint64(r) * ReadAnswer, ReadAnswer, file);
                QCOMPARE(buffer->result, zuft::ResultOk);
                QCOMPARE(int(buffer->data.size()), ReadAnswer);
            } catch (const zuft::ZuFTException &) {
                QFAIL(qPrintable(QStringLiteral("read %1 failed: %2").arg(r).arg(QString::fromStdString(client->getLog()))));
            }
        }
        break;
    }
    case Kind::Translation: {
        RawPeer honest;
        QVERIFY(honest.Open(server.TcpPort()));
        QVERIFY(honest.Send(Translate(m_ice, 100), QDeadlineTimer(5000)));
        const QByteArray greeting = honest.Receive(14, 10000);
        QCOMPARE(greeting.size(), 14);
        const QByteArray header = honest.Receive(14, 10000);
        QCOMPARE(header.size(), 14);
        QCOMPARE(int(header.at(8)), 2);
        break;
    }
    }
    // The slow readers read on for a while.
    QElapsedTimer reading;
    reading.start();
    while (reading.elapsed() < 4000) {
        for (int p = silent; p < silent + slow; ++p)
            peers[std::size_t(p)]->Receive(256 * 1024, 20);
        QTest::qSleep(300);
    }
    const qint64 held = Memory(server.Pid(), "VmHWM") - before;
    qInfo("%d of %d strangers sent all their requests; the server came to hold %lld MiB more", sent, silent + slow,
          held >> 20);
    QVERIFY2(held < BudgetWithin, qPrintable(QStringLiteral("%1 MiB").arg(held >> 20)));
}

// 300 connections each send 900,000 bytes of a message of 1,000,000 and stop, none of them ever
// served: the server keeps within its budget, and each connection it closes for that is in its log.
void TestServerBounds::halfSentRequestsStayWithinTheBudget()
{
    ChildServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_files, &error), qPrintable(error));
    const qint64 before = Memory(server.Pid(), "VmRSS");
    QVERIFY(before > 0);
    const QByteArray halfSent = HalfSent(m_ice, 900000);
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int p = 0; p < 300; ++p) {
        peers.push_back(std::make_unique<RawPeer>());
        QVERIFY(peers.back()->Open(server.TcpPort()));
        peers.back()->Send(halfSent, QDeadlineTimer(5000));
    }
    // What has been sent is read meanwhile.
    QTest::qWait(1000);
    const qint64 held = Memory(server.Pid(), "VmHWM") - before;
    int closed = 0;
    for (const std::unique_ptr<RawPeer> &peer : peers)
        closed += peer->FarSideClosed() ? 1 : 0;
    const QByteArray log = server.Stop();
    const int lines = log.count("MiB in all");
    qInfo("the server came to hold %lld MiB more; %d connections closed, %d lines", held >> 20, closed, lines);
    qInfo("%s", log.left(2000).constData());
    QVERIFY2(held < BudgetWithin, qPrintable(QStringLiteral("%1 MiB").arg(held >> 20)));
    QVERIFY(lines > 0);
    QVERIFY2(lines >= closed, qPrintable(QStringLiteral("%1 connections closed, %2 lines").arg(closed).arg(lines)));
}

// The server base runs with a descriptor limit of 64. Strangers from another address (127.0.0.2)
// keep 60 connections open, each trickling a byte every three quarters of the idle bound and opened
// again as soon as it is closed; an honest caller's pings, every half second for five idle bounds,
// are all answered.
void TestServerBounds::strangersBeyondTheCapsKeepNobodyOut()
{
    ChildServer server;
    QString error;
    QVERIFY2(server.Start(Kind::Base, m_files, &error, 64), qPrintable(error));
    const quint32 stranger = 0x7f000002;
    const QByteArray ping = Ping(m_ice, 64);
    std::vector<std::unique_ptr<RawPeer>> strangers;
    std::vector<int> sentBytes;
    for (int p = 0; p < 60; ++p) {
        strangers.push_back(std::make_unique<RawPeer>());
        strangers.back()->Open(server.TcpPort(), 0, stranger);
        sentBytes.push_back(0);
    }
    QStringList failures;
    QElapsedTimer running;
    running.start();
    qint64 nextTrickle = 0;
    int reopened = 0;
    while (running.elapsed() < IdleBound * 5000) {
        if (running.elapsed() >= nextTrickle) {
            nextTrickle += IdleBound * 750;
            for (std::size_t p = 0; p < strangers.size(); ++p) {
                if (strangers[p]->FarSideClosed()) {
                    strangers[p]->Open(server.TcpPort(), 0, stranger);
                    sentBytes[p] = 0;
                    ++reopened;
                }
                strangers[p]->SendNow(ping.mid(sentBytes[p] % ping.size(), 1));
                ++sentBytes[p];
            }
        }
        const QString failed = PingRoundTrip(m_ice, server.TcpPort());
        if (!failed.isEmpty())
            failures << QStringLiteral("%1 ms: %2").arg(running.elapsed()).arg(failed);
        QTest::qWait(500);
    }
    qInfo("strangers' connections opened again: %d", reopened);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("; "))));
}

void TestServerBounds::silentConnectionIsClosed_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("file server") << Kind::File;
    QTest::newRow("translation server") << Kind::Translation;
}

// A connection that never sends a byte is closed once it has been idle for the server's bound (and
// the half bound its idle check may take), as the server base closes one.
void TestServerBounds::silentConnectionIsClosed()
{
    QFETCH(Kind, kind);
    const int bound = zuicebounds::ZuServerBounds::DefaultTimeoutSeconds;
    ChildServer server;
    QString error;
    QVERIFY2(server.Start(kind, m_files, &error), qPrintable(error));
    RawPeer peer;
    QVERIFY(peer.Open(server.TcpPort()));
    QElapsedTimer open;
    open.start();
    const quint16 port = peer.LocalPort();
    const bool closed = QTest::qWaitFor([&] { return !ServerKeeps(server.TcpPort(), port); }, bound * 2000);
    qInfo("%s after %lld ms", closed ? "closed" : "still open", open.elapsed());
    QVERIFY2(closed, qPrintable(QStringLiteral("still open after %1 ms").arg(open.elapsed())));
}

void TestServerBounds::trickledMessageIsClosed_data()
{
    QTest::addColumn<Kind>("kind");
    // The server's idle bound (the lifetime of the echo port's connections), in seconds.
    QTest::addColumn<int>("bound");
    // Whether the trickle begins with the header (else the header and five bytes come at once).
    QTest::addColumn<bool>("fromTheHeader");
    QTest::newRow("server base, the body") << Kind::Base << IdleBound << false;
    QTest::newRow("server base, from the header") << Kind::Base << IdleBound << true;
    QTest::newRow("farm server's echo port, from the header") << Kind::Farm << IdleBound << true;
    QTest::newRow("file server, the body") << Kind::File << zuicebounds::ZuServerBounds::DefaultTimeoutSeconds << false;
    QTest::newRow("file server, from the header")
        << Kind::File << zuicebounds::ZuServerBounds::DefaultTimeoutSeconds << true;
}

// A request whose bytes come one every three quarters of the server's bound, always soon enough
// for the endpoints' time-out and Ice's idle check, is closed within two bounds of its first byte.
void TestServerBounds::trickledMessageIsClosed()
{
    QFETCH(Kind, kind);
    QFETCH(int, bound);
    QFETCH(bool, fromTheHeader);
    ChildServer server;
    QString error;
    QVERIFY2(server.Start(kind, m_files, &error), qPrintable(error));
    const QByteArray message = HalfSent(m_ice, 1000);
    RawPeer peer;
    QVERIFY(peer.Open(server.TcpPort()));
    int sent = fromTheHeader ? 1 : 14 + 5;
    QVERIFY(peer.Send(message.left(sent), QDeadlineTimer(5000)));
    QElapsedTimer open;
    open.start();
    const quint16 port = peer.LocalPort();
    qint64 nextByte = bound * 750;
    bool kept = true;
    while (kept && open.elapsed() < bound * 2000) {
        if (open.elapsed() >= nextByte) {
            peer.SendNow(message.mid(sent++, 1));
            nextByte += bound * 750;
        }
        QTest::qWait(50);
        kept = ServerKeeps(server.TcpPort(), port);
    }
    qInfo("%s after %lld ms, %d bytes sent", kept ? "still open" : "closed", open.elapsed(), sent);
    QVERIFY2(!kept, qPrintable(QStringLiteral("still open after %1 ms, %2 bytes sent").arg(open.elapsed()).arg(sent)));
}

// A client that compresses its calls (Ice's compression, which none of the suite's own clients
// uses) makes 600 calls of the echo with texts of 64 KiB, which shrink to almost nothing, on one
// connection: what the server counts for them goes back to nothing after each.
void TestServerBounds::compressedCallsKeepTheirConnection()
{
    ChildServer server;
    QString error;
    QVERIFY2(server.Start(Kind::Base, m_files, &error), qPrintable(error));
    const Ice::ObjectPrx echo =
        m_ice->stringToProxy("zupingpang:tcp -h 127.0.0.1 -p " + std::to_string(server.TcpPort()))
            ->ice_compress(true)
            ->ice_timeout(10000);
    Ice::OutputStream out(m_ice);
    out.startEncapsulation();
    out.write(std::string(64 * 1024, 'p'));
    out.endEncapsulation();
    std::vector<Ice::Byte> params;
    out.finished(params);
    Ice::ConnectionPtr first;
    for (int call = 0; call < 600; ++call) {
        std::vector<Ice::Byte> answer;
        try {
            QVERIFY(echo->ice_invoke("ping", Ice::Idempotent, params, answer));
        } catch (const Ice::Exception &e) {
            QFAIL(qPrintable(QStringLiteral("call %1 failed: %2").arg(call).arg(QString::fromStdString(e.what()))));
        }
        const Ice::ConnectionPtr connection = echo->ice_getCachedConnection();
        if (!first)
            first = connection;
        QVERIFY2(connection == first, qPrintable(QStringLiteral("call %1 went over a new connection").arg(call)));
    }
}

// Four of the engine's transfers read the 48 MiB file from one server at once, each at its full
// read-ahead, whole.
void TestServerBounds::parallelTransfersGetEverything()
{
    ChildServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_files, &error), qPrintable(error));
    zuft::FileServerAddress address;
    address.host = QStringLiteral("127.0.0.1");
    address.tcpPort = server.TcpPort();
    address.udpPort = server.UdpPort();
    address.sslPort = server.SslPort();
    const int transfers = 4;
    auto finished = std::make_shared<std::atomic<int>>(0);
    auto failed = std::make_shared<std::atomic<int>>(0);
    QStringList folders;
    for (int t = 0; t < transfers; ++t) {
        folders << m_folder->Path() + QStringLiteral("/parallel%1").arg(t);
        QVERIFY(QDir().mkpath(folders.back()));
        auto *thread = new zuft::FileDownloadThread(
            QSharedPointer<zuft::IIODevice>(new zuft::DiskFileDevice(folders.back())),
            std::make_shared<zuft::File>("", BigFile, 0, ""), address,
            new zuft::FileTransListenerT<>([finished, failed](std::shared_ptr<zuft::File>, std::int64_t, std::int64_t,
                                                              bool end, bool failure) {
                *finished += end ? 1 : 0;
                *failed += failure ? 1 : 0;
            }));
        thread->start();
    }
    QTRY_VERIFY_WITH_TIMEOUT(*finished + *failed >= transfers, 120000);
    QCOMPARE(failed->load(), 0);
    const QByteArray expected = QCryptographicHash::hash(m_big, QCryptographicHash::Sha256);
    for (const QString &folder : folders) {
        QFile copy(folder + QLatin1Char('/') + QLatin1String(BigFile));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(QCryptographicHash::hash(copy.readAll(), QCryptographicHash::Sha256), expected);
    }
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QByteArray serve = qgetenv(ServeVariable);
    if (!serve.isEmpty())
        return Serve(serve);
    TestServerBounds test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_server_bounds.moc"
