// What one peer can make each Ice server of the suite hold, and for how long, and what honest
// clients get meanwhile: the farm server's echo port, the server base with nothing added, the Ice
// file server and the translation server, each in a child process of its own
// (ZuBoundsTestServer), reached over raw connections that speak Ice's framing by hand. A peer that
// sends and never reads leaves the server's memory within a small bound and loses its connection;
// a message half sent, or trickled in, does not hold its connection past the server's bound; a
// served connection's heartbeats are no message under way; a server listens on an IPv6 address;
// while a reader of its answers, however slowly it reads a full read-ahead, the engine's
// transfers, a client that compresses its calls and the file service's own client get
// everything. Crowds are tst_server_crowds', caps tst_server_caps'.
#include "ZuBoundsTestCrowd.h"
#include "ZuBoundsTestFixture.h"
#include "ZuBoundsTestKinds.h"
#include "ZuBoundsTestMessages.h"
#include "ZuBoundsTestPeer.h"
#include "ZuBoundsTestProbe.h"
#include "ZuBoundsTestServer.h"
#include "ZuBoundsTestServing.h"

#include "DiskFileDevice.h"
#include "FileDownloadThread.h"
#include "FileServerAddress.h"
#include "FileTransListenerT.h"
#include "IFileClient.h"
#include "ZuFTException.h"
#include "ZuFileTransfer.h"

#include <Ice/Ice.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <climits>
#include <memory>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zuboundstest;

namespace {

// The size of the pings a hostile peer sends: a quarter of the largest message Ice takes by default.
// Each ping is held several times over while a thread of the pool echoes it (the request, its
// bytes, the answer) and each thread's heap keeps what it freed, which is the pool's share,
// whoever sends, and grows with the size of the messages: the pings are kept small enough for the
// rows to weigh what the peer adds.
const int HostilePing = 256 * 1024;
// What a server may come to hold for one hostile peer: the bound on a connection (12 MiB), what
// the pool's threads hold of the messages they serve and what their heaps keep of it; far below
// what the peer asks for, and below what the server's budget (48 MiB) would let it hold.
const qint64 HeldWithin = qint64(40) << 20;
// What the hostile peer asks for in all: far beyond the bound, and within what the machine can
// give a server that holds it all.
const qint64 AnswersAsked = qint64(256) << 20;

} // namespace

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
    void refusedRequestsFloodNoLog_data();
    void refusedRequestsFloodNoLog();
    void slowReaderOfTheEchoPortIsClosed();
    void silentConnectionIsClosed_data();
    void silentConnectionIsClosed();
    void idleServedConnectionIsToldItsClose_data();
    void idleServedConnectionIsToldItsClose();
    void trickledMessageIsClosed_data();
    void trickledMessageIsClosed();
    void heartbeatsAreNoMessageUnderWay();
    void serverListensOnAnIpv6Address_data();
    void serverListensOnAnIpv6Address();
    void compressedCallsKeepTheirConnection();
    void parallelTransfersGetEverything();

private:
    std::unique_ptr<ZuBoundsTestFixture> m_fixture;
};

void TestServerBounds::initTestCase()
{
    m_fixture = std::make_unique<ZuBoundsTestFixture>();
    QVERIFY2(m_fixture->IsValid(), qPrintable(m_fixture->Error()));
}

void TestServerBounds::cleanupTestCase()
{
    m_fixture.reset();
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
        << Kind::File << "read" << 1 << 64 << 180000 << (qint64(16) << 20);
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

    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(kind, m_fixture->Files(), &error), qPrintable(error));
    const qint64 before = ZuBoundsTestProbe::Memory(server.Pid(), "VmRSS");
    QVERIFY(before > 0);

    // Many small requests go out in batches.
    const QByteArray one = m_fixture->RequestOf(request, size);
    const int perSend = requests == INT_MAX ? 1 : qMax(1, (256 * 1024) / one.size());
    QByteArray message;
    for (int i = 0; i < perSend; ++i)
        message += one;
    // Little of what the server sends can wait in this end's kernel: the server keeps it.
    ZuBoundsTestPeer peer;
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
    const bool closed = QTest::qWaitFor([&] { return !ZuBoundsTestProbe::ServerKeeps(server.TcpPort(), port); }, 10000);
    const qint64 held = ZuBoundsTestProbe::Memory(server.Pid(), "VmHWM") - before;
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
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_fixture->Files(), &error), qPrintable(error));
    const int connections = 4;
    const int reads = (16 << 20) / ReadAnswer / connections;
    std::vector<std::unique_ptr<ZuBoundsTestPeer>> peers;
    for (int c = 0; c < connections; ++c) {
        peers.push_back(std::make_unique<ZuBoundsTestPeer>());
        QVERIFY(peers.back()->Open(server.TcpPort(), 64 * 1024));
        QByteArray requests;
        for (int i = 0; i < reads; ++i)
            requests += ZuBoundsTestMessages::Read(m_fixture->Ice(), qint64(c * reads + i) * ReadAnswer, ReadAnswer);
        QVERIFY(peers.back()->Send(requests, QDeadlineTimer(5000)));
    }

    // On each connection the server's greeting, then one reply per read: each message a 14-byte
    // header with its type and size. About 5 MB/s in all: 16 MiB in 3 s or so.
    for (int r = 0; r <= reads; ++r) {
        for (const std::unique_ptr<ZuBoundsTestPeer> &peer : peers) {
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
    for (const std::unique_ptr<ZuBoundsTestPeer> &peer : peers)
        QVERIFY(ZuBoundsTestProbe::ServerKeeps(server.TcpPort(), peer->LocalPort()));
}

// The file service's own client, in the test's process, reads the 48 MiB file through the server
// at its full read-ahead, whole.
void TestServerBounds::fileClientReadsAtFullReadAhead()
{
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_fixture->Files(), &error), qPrintable(error));
    const QString local = m_fixture->Folder() + QStringLiteral("/local");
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
             QCryptographicHash::hash(m_fixture->Big(), QCryptographicHash::Sha256));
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
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_fixture->Files(), &error), qPrintable(error));
    const std::unique_ptr<zuft::IFileClient> client(zuft::ZuFileTransfer::CreateClient(
        "127.0.0.1", server.TcpPort(), server.UdpPort(), server.SslPort(), zuft::DeliveryMode(mode), 5000));
    QVERIFY2(client, zuft::ZuFileTransfer::message.c_str());
    const std::string name = "written" + std::to_string(mode) + ".bin";
    const auto file = std::make_shared<zuft::File>("", name, m_fixture->Big().size(), "v");
    const int block = 102400;
    QByteArray back;
    try {
        QVERIFY(client->BeginWrite(file));
        for (qint64 offset = 0; offset < m_fixture->Big().size(); offset += block) {
            const char *begin = m_fixture->Big().constData() + offset;
            const auto package = std::make_shared<zuft::Package>(
                *file, offset, std::vector<std::uint8_t>(begin, begin + qMin<qint64>(block, m_fixture->Big().size() - offset)));
            QCOMPARE(client->Write(package), zuft::ResultOk);
        }
        while (back.size() < m_fixture->Big().size()) {
            const std::shared_ptr<zuft::Buffer> buffer = client->Read(back.size(), ReadAnswer, file);
            QCOMPARE(buffer->result, zuft::ResultOk);
            QVERIFY(!buffer->data.empty());
            back.append(reinterpret_cast<const char *>(buffer->data.data()), int(buffer->data.size()));
        }
    } catch (const zuft::ZuFTException &) {
        QFAIL(qPrintable(QStringLiteral("a call failed after %1 MiB written and %2 MiB read: %3")
                             .arg(QFileInfo(m_fixture->Files() + QLatin1Char('/') + QString::fromStdString(name) + ".zuupload")
                                      .size() >> 20)
                             .arg(back.size() >> 20)
                             .arg(QString::fromStdString(client->getLog()))));
    }
    QCOMPARE(QCryptographicHash::hash(back, QCryptographicHash::Sha256),
             QCryptographicHash::hash(m_fixture->Big(), QCryptographicHash::Sha256));
}

void TestServerBounds::halfSentRequestIsClosed_data()
{
    QTest::addColumn<Kind>("kind");
    // The time-out of the server's endpoints, in seconds.
    QTest::addColumn<int>("timeout");
    QTest::newRow("farm server's echo port") << Kind::Farm << IdleBound;
    QTest::newRow("server base") << Kind::Base << IdleBound;
    QTest::newRow("file server") << Kind::File << ServerIdleBound;
    QTest::newRow("translation server") << Kind::Translation << ServerIdleBound;
}

// A request whose header claims 1,000 bytes, of which 5 follow: the connection is closed once the
// rest has not come for the time-out.
void TestServerBounds::halfSentRequestIsClosed()
{
    QFETCH(Kind, kind);
    QFETCH(int, timeout);
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(kind, m_fixture->Files(), &error), qPrintable(error));
    QByteArray half = ZuBoundsTestMessages::Ping(m_fixture->Ice(), 1000 - 64).left(14 + 5);
    half.replace(10, 4, QByteArray::fromHex("e8030000"));
    ZuBoundsTestPeer peer;
    QVERIFY(peer.Open(server.TcpPort()));
    QVERIFY(peer.Send(half, QDeadlineTimer(5000)));
    QElapsedTimer open;
    open.start();
    const quint16 port = peer.LocalPort();
    QTRY_VERIFY_WITH_TIMEOUT(!ZuBoundsTestProbe::ServerKeeps(server.TcpPort(), port), timeout * 1000 + 3000);
    qInfo("closed after %lld ms", open.elapsed());
}

void TestServerBounds::refusedRequestsFloodNoLog_data()
{
    QTest::addColumn<Kind>("kind");
    // A request Ice refuses before it runs: an operation called with a mode it does not have.
    QTest::addColumn<QByteArray>("request");
    const Ice::CommunicatorPtr &ice = m_fixture->Ice();
    QTest::newRow("farm server's echo port") << Kind::Farm << ZuBoundsTestMessages::Ping(ice, 10, Ice::Normal);
    QTest::newRow("server base") << Kind::Base << ZuBoundsTestMessages::Ping(ice, 10, Ice::Normal);
    QTest::newRow("file server") << Kind::File << ZuBoundsTestMessages::Read(ice, 0, 16, Ice::Idempotent);
    QTest::newRow("translation server") << Kind::Translation
                                        << ZuBoundsTestMessages::Translate(ice, 10, Ice::Normal);
}

// Four peers send small requests that Ice refuses, each with a warning in the log, as fast as they
// can and taking the answers: the log gets a few lines a second about them (the first whole, the
// others counted), and an honest caller is served meanwhile.
void TestServerBounds::refusedRequestsFloodNoLog()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, request);
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(kind, m_fixture->Files(), &error), qPrintable(error));
    ZuBoundsTestCrowd::Plan plan;
    plan.port = server.TcpPort();
    plan.peers = 4;
    plan.addresses = 4;
    plan.repeated = request;
    plan.reads = true;
    ZuBoundsTestCrowd crowd(plan);
    QElapsedTimer flooding;
    flooding.start();
    crowd.Start();
    QVERIFY(QTest::qWaitFor([&] { return crowd.Repeated() >= 3000; }, 120000));
    const QString failed = m_fixture->HonestCall(kind, server);
    crowd.Stop();
    const qint64 seconds = flooding.elapsed() / 1000 + 1;
    const QByteArray log = server.Stop();
    const int lines = log.count('\n');
    qInfo("%d requests in %lld s, %d lines logged", crowd.Repeated(), seconds, lines);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY2(log.contains("unexpected operation mode"), log.right(2000).constData());
    // Each second the first two warnings (seven lines each) and one that counts the others, beside
    // the server's own lines at start and end.
    QVERIFY2(lines <= 20 * seconds + 40, qPrintable(QStringLiteral("%1 lines in %2 s").arg(lines).arg(seconds)));
}

// A peer that asks the farm server's echo port for more answers than the sockets of both ends take
// (within the bound on what the server holds for it), then sends nothing more and reads them
// slowly, but steadily enough for the server's writes to move on within the time-out, loses the
// connection soon after the bound on its life.
void TestServerBounds::slowReaderOfTheEchoPortIsClosed()
{
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::Farm, m_fixture->Files(), &error), qPrintable(error));
    ZuBoundsTestPeer peer;
    QVERIFY(peer.Open(server.TcpPort(), 256 * 1024));
    const QByteArray ping = ZuBoundsTestMessages::Ping(m_fixture->Ice(), 64 * 1024);
    QByteArray pings;
    for (int i = 0; i < 96; ++i)
        pings += ping;
    QVERIFY(peer.Send(pings, QDeadlineTimer(5000)));
    QElapsedTimer open;
    open.start();
    const quint16 port = peer.LocalPort();
    // About 1 MiB a second: the 6 MiB asked for would take six seconds.
    bool kept = true;
    qint64 read = 0;
    while (kept && open.elapsed() < IdleBound * 1000 + 3000) {
        read += peer.Receive(256 * 1024, 100).size();
        QTest::qSleep(200);
        kept = ZuBoundsTestProbe::ServerKeeps(server.TcpPort(), port);
    }
    qInfo("closed after %lld ms, %lld KiB read", open.elapsed(), read >> 10);
    QVERIFY(!kept);
}

void TestServerBounds::silentConnectionIsClosed_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("file server") << Kind::File;
    QTest::newRow("translation server") << Kind::Translation;
}

// A connection that never sends a byte is cut once it has been idle for the server's bound (and a
// sweep), as the server base closes one.
void TestServerBounds::silentConnectionIsClosed()
{
    QFETCH(Kind, kind);
    const int bound = ServerIdleBound;
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(kind, m_fixture->Files(), &error), qPrintable(error));
    ZuBoundsTestPeer peer;
    QVERIFY(peer.Open(server.TcpPort()));
    QElapsedTimer open;
    open.start();
    const quint16 port = peer.LocalPort();
    const bool closed = QTest::qWaitFor([&] { return !ZuBoundsTestProbe::ServerKeeps(server.TcpPort(), port); },
                                        bound * 1500 + 1500);
    qInfo("%s after %lld ms", closed ? "closed" : "still open", open.elapsed());
    QVERIFY2(closed, qPrintable(QStringLiteral("still open after %1 ms").arg(open.elapsed())));
}

void TestServerBounds::idleServedConnectionIsToldItsClose_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("bound");
    QTest::newRow("server base") << Kind::Base << "ping" << IdleBound;
    QTest::newRow("file server") << Kind::File << "read" << ServerIdleBound;
    QTest::newRow("translation server") << Kind::Translation << "translate" << ServerIdleBound;
}

// A connection served once and then idle for the server's bound is told of its close, as Ice's
// idle close told it: a close message, after which a client opens another connection for its next
// call without a failure.
void TestServerBounds::idleServedConnectionIsToldItsClose()
{
    QFETCH(Kind, kind);
    QFETCH(QString, request);
    QFETCH(int, bound);
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(kind, m_fixture->Files(), &error), qPrintable(error));
    ZuBoundsTestPeer peer;
    QVERIFY(peer.Open(server.TcpPort()));
    QCOMPARE(peer.Receive(14, 5000).size(), 14);
    QVERIFY(peer.Send(m_fixture->RequestOf(request, 16), QDeadlineTimer(5000)));
    const QByteArray answer = peer.Receive(14, 5000);
    QCOMPARE(answer.size(), 14);
    QCOMPARE(int(answer.at(8)), 2);
    peer.Receive(qFromLittleEndian<qint32>(answer.constData() + 10) - 14, 5000);
    QElapsedTimer idle;
    idle.start();
    const QByteArray close = peer.Receive(14, bound * 1000 + 5000);
    qInfo("told after %lld ms", idle.elapsed());
    QCOMPARE(close.size(), 14);
    QCOMPARE(int(close.at(8)), 4);
    QVERIFY2(idle.elapsed() >= bound * 1000 - 500, qPrintable(QStringLiteral("told after %1 ms").arg(idle.elapsed())));
}

void TestServerBounds::trickledMessageIsClosed_data()
{
    QTest::addColumn<Kind>("kind");
    // The server's idle bound (the lifetime of the echo port's connections), in seconds.
    QTest::addColumn<int>("bound");
    // Whether the trickle begins with the header (else the header and five bytes come at once).
    QTest::addColumn<bool>("fromTheHeader");
    // Within how many bounds of its first byte it is closed, in quarters: a message under way is
    // cut once it has been arriving for a bound; a header's bytes Ice tells nobody of, and the
    // connection looks silent, which is cut after a bound of silence.
    QTest::addColumn<int>("quarters");
    QTest::newRow("server base, the body") << Kind::Base << IdleBound << false << 8;
    QTest::newRow("server base, from the header") << Kind::Base << IdleBound << true << 10;
    QTest::newRow("farm server's echo port, from the header") << Kind::Farm << IdleBound << true << 8;
    QTest::newRow("file server, the body") << Kind::File << ServerIdleBound << false << 8;
    QTest::newRow("file server, from the header") << Kind::File << ServerIdleBound << true << 10;
}

// A request whose bytes come one every three quarters of the server's bound, always soon enough
// for the endpoints' time-out and the idle close, is closed within two bounds of its first byte
// (two and a half, trickled from its header).
void TestServerBounds::trickledMessageIsClosed()
{
    QFETCH(Kind, kind);
    QFETCH(int, bound);
    QFETCH(bool, fromTheHeader);
    QFETCH(int, quarters);
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(kind, m_fixture->Files(), &error), qPrintable(error));
    const QByteArray message = ZuBoundsTestMessages::HalfSent(m_fixture->Ice(), 1000, HalfSentClaim);
    ZuBoundsTestPeer peer;
    QVERIFY(peer.Open(server.TcpPort()));
    int sent = fromTheHeader ? 1 : 14 + 5;
    QVERIFY(peer.Send(message.left(sent), QDeadlineTimer(5000)));
    QElapsedTimer open;
    open.start();
    const quint16 port = peer.LocalPort();
    qint64 nextByte = bound * 750;
    bool kept = true;
    while (kept && open.elapsed() < bound * 250 * quarters) {
        if (open.elapsed() >= nextByte) {
            peer.SendNow(message.mid(sent++, 1));
            nextByte += bound * 750;
        }
        QTest::qWait(50);
        kept = ZuBoundsTestProbe::ServerKeeps(server.TcpPort(), port);
    }
    qInfo("%s after %lld ms, %d bytes sent", kept ? "still open" : "closed", open.elapsed(), sent);
    QVERIFY2(!kept, qPrintable(QStringLiteral("still open after %1 ms, %2 bytes sent").arg(open.elapsed()).arg(sent)));
}

// A connection that has been served and then only sends heartbeats, every half second for three
// idle bounds, keeps its connection and is served again: a heartbeat it hands over is no message
// under way, which would be cut once it has been arriving for the bound.
void TestServerBounds::heartbeatsAreNoMessageUnderWay()
{
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::Base, m_fixture->Files(), &error), qPrintable(error));
    ZuBoundsTestPeer peer;
    QVERIFY(peer.Open(server.TcpPort()));
    QCOMPARE(peer.Receive(14, 5000).size(), 14);
    const QByteArray ping = ZuBoundsTestMessages::Ping(m_fixture->Ice(), 16);
    QVERIFY(peer.Send(ping, QDeadlineTimer(5000)));
    const QByteArray first = peer.Receive(14, 5000);
    QCOMPARE(first.size(), 14);
    peer.Receive(qFromLittleEndian<qint32>(first.constData() + 10) - 14, 5000);
    QElapsedTimer beating;
    beating.start();
    // The peer's own socket tells whether the server closed it: a look at the machine's socket
    // table may take a second or more beside crowds, and the heartbeats would then come further
    // apart than the bound, which is the peer's fault.
    while (beating.elapsed() < IdleBound * 3000) {
        QVERIFY2(peer.Send(ZuBoundsTestMessages::Heartbeat(), QDeadlineTimer(1000)),
                 qPrintable(QStringLiteral("closed after %1 ms of heartbeats").arg(beating.elapsed())));
        QTest::qWait(500); // a client's heartbeat pace, not a wait for anything
        QVERIFY2(!peer.FarSideClosed(), qPrintable(QStringLiteral("closed after %1 ms of heartbeats").arg(beating.elapsed())));
    }
    QVERIFY(peer.Send(ping, QDeadlineTimer(5000)));
    const QByteArray answer = peer.Receive(14, 5000);
    QCOMPARE(answer.size(), 14);
    QCOMPARE(int(answer.at(8)), 2);
}

void TestServerBounds::serverListensOnAnIpv6Address_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("farm server") << Kind::Farm;
    QTest::newRow("server base") << Kind::Base;
    QTest::newRow("file server") << Kind::File;
    QTest::newRow("translation server") << Kind::Translation;
}

// Each server given the host "::1" starts and greets a connection to its TCP port over IPv6.
void TestServerBounds::serverListensOnAnIpv6Address()
{
    QFETCH(Kind, kind);
    const int probe = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 loopback{};
    loopback.sin6_family = AF_INET6;
    loopback.sin6_addr = in6addr_loopback;
    const bool hasIpv6 = probe >= 0 && ::bind(probe, reinterpret_cast<const sockaddr *>(&loopback), sizeof loopback) == 0;
    if (probe >= 0)
        ::close(probe);
    if (!hasIpv6)
        QSKIP("this machine has no IPv6 loopback");
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(kind, m_fixture->Files(), &error, 0, QStringLiteral("::1")), qPrintable(error));
    ZuBoundsTestPeer peer;
    QVERIFY2(peer.Open(server.TcpPort(), 0, 0, true), qPrintable(peer.Error()));
    const QByteArray greeting = peer.Receive(14, 5000);
    QCOMPARE(greeting.size(), 14);
    QCOMPARE(int(greeting.at(8)), 3);
}

// A client that compresses its calls (Ice's compression, which none of the suite's own clients
// uses) makes 600 calls of the echo with texts of 64 KiB, which shrink to almost nothing, on one
// connection: what the server counts for them goes back to nothing after each.
void TestServerBounds::compressedCallsKeepTheirConnection()
{
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::Base, m_fixture->Files(), &error), qPrintable(error));
    const Ice::ObjectPrx echo =
        m_fixture->Ice()->stringToProxy("zupingpang:tcp -h 127.0.0.1 -p " + std::to_string(server.TcpPort()))
            ->ice_compress(true)
            ->ice_timeout(10000);
    Ice::OutputStream out(m_fixture->Ice());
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
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_fixture->Files(), &error), qPrintable(error));
    const QString failed = m_fixture->ParallelTransfers(server, 4, 120000);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int served = ZuBoundsTestServing::runIfAsked();
    if (served >= 0)
        return served;
    TestServerBounds test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_server_bounds.moc"
