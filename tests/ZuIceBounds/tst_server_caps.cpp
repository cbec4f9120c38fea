// The caps on the connections each Ice server of the suite keeps open, counted from accept on every
// endpoint, TLS too: one address, an IPv6 one by its /64, keeps a bounded number open, never more
// than half of all; past the total a newcomer takes the place of a connection that was never
// served, never of one being served; a TLS handshake counts from its beginning and must end within
// the server's bound. Child servers (ZuBoundsTestServer) with a small descriptor limit where a
// crowd must fill them, raw connections from many loopback addresses (ZuBoundsTestCrowd).
#include "ZuBoundsTestCrowd.h"
#include "ZuBoundsTestFixture.h"
#include "ZuBoundsTestFlood.h"
#include "ZuBoundsTestKinds.h"
#include "ZuBoundsTestMessages.h"
#include "ZuBoundsTestPeer.h"
#include "ZuBoundsTestProbe.h"
#include "ZuBoundsTestServer.h"
#include "ZuBoundsTestServing.h"

#include "ZuPeerAddress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

using namespace zuboundstest;

class TestServerCaps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void addressKeys_data();
    void addressKeys();
    void oneAddressKeepsItsShare_data();
    void oneAddressKeepsItsShare();
    void strangersBeyondTheCapsKeepNobodyOut();
    void servedConnectionsNeverMakeRoom_data();
    void servedConnectionsNeverMakeRoom();
    void connectionsBetweenCallsMakeRoom();
    void servedConnectionIsToldItGivesItsPlace_data();
    void servedConnectionIsToldItGivesItsPlace();
    void silentTlsSocketsKeepTheTcpPortOpen();
    void trickledTlsHandshakeIsClosed();

private:
    std::unique_ptr<ZuBoundsTestFixture> m_fixture;
};

void TestServerCaps::initTestCase()
{
    m_fixture = std::make_unique<ZuBoundsTestFixture>();
    QVERIFY2(m_fixture->IsValid(), qPrintable(m_fixture->Error()));
    QVERIFY2(ZuBoundsTestFixture::RaiseDescriptorLimit(4096), "this test needs 4096 descriptors");
}

void TestServerCaps::cleanupTestCase()
{
    m_fixture.reset();
}

void TestServerCaps::addressKeys_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("key");
    QTest::newRow("IPv4") << "127.0.1.7" << "127.0.1.7";
    QTest::newRow("IPv4-mapped IPv6") << "::ffff:127.0.1.7" << "127.0.1.7";
    QTest::newRow("IPv6, its /64") << "2001:db8:1:2:aaaa:bbbb:cccc:dddd" << "2001:db8:1:2::/64";
    QTest::newRow("IPv6, another host of that /64") << "2001:db8:1:2::1" << "2001:db8:1:2::/64";
    QTest::newRow("IPv6, the next /64") << "2001:db8:1:3::1" << "2001:db8:1:3::/64";
    QTest::newRow("IPv6 with a scope") << "fe80::1:2:3:4%eth0" << "fe80::/64";
    QTest::newRow("loopback IPv6") << "::1" << "::/64";
}

// What the caps of one address count connections by.
void TestServerCaps::addressKeys()
{
    QFETCH(QString, address);
    QFETCH(QString, key);
    QCOMPARE(QString::fromStdString(zuicebounds::ZuPeerAddress::keyOf(address.toStdString())), key);
}

void TestServerCaps::oneAddressKeepsItsShare_data()
{
    QTest::addColumn<int>("descriptorLimit");
    QTest::addColumn<int>("opened");
    // What the address may keep: 256, or half the total when that is less. The total is three
    // quarters of the descriptors the server has left, less 24 and one for each of its 8 dispatch
    // threads: below 88 with a limit of 256, and above 60, the server holding fewer than 60
    // descriptors of its own.
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("atMost");
    // 2048 descriptors: a total of 1,400 or so, far from what one address opens.
    QTest::newRow("its own cap, the total far away") << 2048 << 300 << 254 << 256;
    // 256 descriptors: half the total is below 256.
    QTest::newRow("half the total") << 256 << 150 << 60 << 88;
}

// One address (127.0.1.1) opens many silent connections to the file server, whose idle bound
// keeps them open while they are counted: the server keeps no more of them than its cap for one
// address, however far the total is, and serves reads from another address meanwhile.
void TestServerCaps::oneAddressKeepsItsShare()
{
    QFETCH(int, descriptorLimit);
    QFETCH(int, opened);
    QFETCH(int, atLeast);
    QFETCH(int, atMost);
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_fixture->Files(), &error, descriptorLimit), qPrintable(error));
    ZuBoundsTestCrowd::Plan plan;
    plan.port = server.TcpPort();
    plan.peers = opened;
    plan.addresses = 1;
    ZuBoundsTestCrowd crowd(plan);
    crowd.Start();
    QVERIFY(crowd.WaitUntilAllOpened(60000));
    int established = 0;
    // The server closes what is past the cap at once: the count settles there.
    const bool settled = QTest::qWaitFor(
        [&] {
            established = ZuBoundsTestProbe::Established(server.TcpPort());
            return established <= atMost;
        },
        10000);
    const QString failed = m_fixture->HonestCall(Kind::File, server);
    qInfo("%d connections opened, %d kept", opened, established);
    QVERIFY2(settled, qPrintable(QStringLiteral("%1 kept").arg(established)));
    QVERIFY2(established >= atLeast, qPrintable(QStringLiteral("only %1 kept").arg(established)));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

// The server base runs with a descriptor limit of 64. Strangers from another address (127.0.1.1)
// keep 60 connections open, each trickling a byte every three quarters of the idle bound and opened
// again as soon as it is closed; an honest caller's pings, every half second for five idle bounds,
// are all answered.
void TestServerCaps::strangersBeyondTheCapsKeepNobodyOut()
{
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::Base, m_fixture->Files(), &error, 64), qPrintable(error));
    const quint32 stranger = ZuBoundsTestCrowd::Address(0);
    const QByteArray ping = ZuBoundsTestMessages::Ping(m_fixture->Ice(), 64);
    std::vector<std::unique_ptr<ZuBoundsTestPeer>> strangers;
    std::vector<int> sentBytes;
    for (int p = 0; p < 60; ++p) {
        strangers.push_back(std::make_unique<ZuBoundsTestPeer>());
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
        const QString failed = m_fixture->PingRoundTrip(server.TcpPort());
        if (!failed.isEmpty())
            failures << QStringLiteral("%1 ms: %2").arg(running.elapsed()).arg(failed);
        QTest::qWait(500); // the honest client's pace while the strangers trickle
    }
    qInfo("strangers' connections opened again: %d", reopened);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("; "))));
}

// The file server runs with a descriptor limit of 128: about 60 connections in all, 29 from one
// address. Four of the engine's transfers (four connections each, from 127.0.0.1) read the 48 MiB
// file while strangers from 200 addresses keep one silent connection each open, to the TCP port or
// to the SSL port (where they never begin a handshake), opened again as soon as it is closed: the
// table is full of strangers all the while, and the room for those on their way out too. The
// transfers get everything: a newcomer takes the place of a stranger never served, never of a
// connection being served; the strangers coming back at once take no more than their share of
// the room for those on their way out, so that the transfers' newcomers are not refused; and the
// server always has a descriptor left for each of its dispatch threads (the file a read opens).
// The fast rows open the strangers' connections as fast as this machine can (thousands a second,
// each refused or reset before anything of it is read, and closed by Ice on its own threads, as
// busy as the transfers keep them): the server stops accepting before its descriptors run out.
void TestServerCaps::servedConnectionsNeverMakeRoom_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<int>("flood");
    const int crowd = -1;
    const int silent = int(ZuBoundsTestFlood::Mode::Silent);
    const int reset = int(ZuBoundsTestFlood::Mode::Reset);
    QTest::newRow("strangers on the TCP port") << false << crowd;
    QTest::newRow("strangers on the SSL port, never beginning a handshake") << true << crowd;
    QTest::newRow("fast, silent on the SSL port") << true << silent;
    QTest::newRow("fast, reset on the SSL port") << true << reset;
    QTest::newRow("fast, reset on the TCP port") << false << reset;
}

void TestServerCaps::servedConnectionsNeverMakeRoom()
{
    QFETCH(bool, tls);
    QFETCH(int, flood);
    const int descriptorLimit = 128;
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_fixture->Files(), &error, descriptorLimit), qPrintable(error));
    const quint16 port = tls ? server.SslPort() : server.TcpPort();
    std::unique_ptr<ZuBoundsTestCrowd> crowd;
    std::unique_ptr<ZuBoundsTestFlood> fast;
    if (flood < 0) {
        ZuBoundsTestCrowd::Plan plan;
        plan.port = port;
        plan.peers = 200;
        plan.addresses = 200;
        plan.reopen = true;
        crowd = std::make_unique<ZuBoundsTestCrowd>(plan);
        crowd->Start();
        QVERIFY(crowd->WaitUntilAllOpened(60000));
    } else {
        ZuBoundsTestFlood::Plan plan;
        plan.port = port;
        plan.peers = 200;
        plan.addresses = 200;
        plan.mode = ZuBoundsTestFlood::Mode(flood);
        fast = std::make_unique<ZuBoundsTestFlood>(plan);
        fast->Start();
        QVERIFY(QTest::qWaitFor([&] { return fast->Connected() >= plan.peers; }, 60000));
    }
    // The descriptors the server holds, read every few milliseconds until the transfers ended.
    QSemaphore ended;
    std::atomic<int> most{0};
    const qint64 pid = server.Pid();
    const std::unique_ptr<QThread> sampler(QThread::create([&] {
        do {
            most = std::max(most.load(), ZuBoundsTestProbe::Descriptors(pid));
        } while (!ended.tryAcquire(1, 5));
    }));
    sampler->start();
    const qint64 connectedBefore = fast ? fast->Connected() : 0;
    // The fast crowds have longer: a few transfers rarely meet the moment they pile up.
    QString failed;
    for (int round = 0; round < (fast ? 4 : 1) && failed.isEmpty(); ++round)
        failed = m_fixture->ParallelTransfers(server, 4, 120000);
    ended.release();
    sampler->wait();
    if (crowd) {
        qInfo("%d strangers' connections opened, %d closed by the server; the server held %d descriptors at most",
              crowd->Opened(), crowd->Closed(), most.load());
    } else {
        qInfo("%lld strangers' connections made during the transfers, %lld closed by the server; the server held "
              "%d descriptors at most",
              fast->Connected() - connectedBefore, fast->Closed(), most.load());
    }
    if (!failed.isEmpty()) {
        crowd.reset();
        fast.reset();
        qInfo("%s", server.Stop().constData());
    }
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY2(most.load() <= descriptorLimit - PoolMax, qPrintable(QStringLiteral("%1 descriptors").arg(most.load())));
    // The strangers did fill the table.
    if (crowd)
        QVERIFY(crowd->Closed() > 0);
}

// The file server runs with a descriptor limit of 128: about 60 connections in all, 29 from one
// address. Strangers from four addresses keep 80 connections open that ping every 300 ms and take
// their answers, opened again as soon as they are closed: the table is full of connections that
// are served and never idle for a second. Four of the engine's transfers get the 48 MiB file
// whole all the same: a newcomer takes the place of a connection between its calls, never of one
// in the middle of a transfer.
void TestServerCaps::connectionsBetweenCallsMakeRoom()
{
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_fixture->Files(), &error, 128), qPrintable(error));
    ZuBoundsTestCrowd::Plan plan;
    plan.port = server.TcpPort();
    plan.peers = 80;
    plan.addresses = 4;
    plan.repeated = ZuBoundsTestMessages::IcePing(m_fixture->Ice(), "ZuFileReader");
    plan.everyMs = 300;
    plan.reads = true;
    plan.reopen = true;
    ZuBoundsTestCrowd crowd(plan);
    crowd.Start();
    QVERIFY(crowd.WaitUntilAllOpened(60000));
    // The table is full: the server closed some, and those it keeps are being served.
    QVERIFY2(QTest::qWaitFor([&] { return crowd.Closed() > 0 && crowd.Repeated() > plan.peers; }, 60000),
             qPrintable(QStringLiteral("%1 strangers' connections opened, %2 closed by the server, %3 pings sent")
                            .arg(crowd.Opened())
                            .arg(crowd.Closed())
                            .arg(crowd.Repeated())));
    const QString failed = m_fixture->ParallelTransfers(server, 4, 120000);
    qInfo("%d strangers' connections opened, %d closed by the server, %d pings sent", crowd.Opened(), crowd.Closed(),
          crowd.Repeated());
    if (!failed.isEmpty()) { crowd.Stop(); qInfo("%s", server.Stop().constData()); }
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TestServerCaps::servedConnectionIsToldItGivesItsPlace_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("keepsSending");
    QTest::newRow("tcp") << false << false;
    QTest::newRow("ssl") << true << false;
    // A peer that holds on after the close message and sends heartbeats (Ice would wait for its
    // close again at each of them): it goes at once all the same.
    QTest::newRow("tcp, heartbeats after it") << false << true;
    QTest::newRow("ssl, heartbeats after it") << true << true;
}

// A connection served a moment ago and now between its calls gives its place to strangers (the file
// server's table at a descriptor limit of 128 is full of them), and is told so: Ice's close
// message comes just before the end of the stream. Its client then sends again what it sent
// meanwhile, which the server has not taken; a connection cut without a word loses such a request
// (an upload's block, a read: 1 of 72 transfers beside a crowd). The place is free at once: the
// server does not wait for the peer's close.
void TestServerCaps::servedConnectionIsToldItGivesItsPlace()
{
    QFETCH(bool, tls);
    QFETCH(bool, keepsSending);
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_fixture->Files(), &error, 128), qPrintable(error));
    const quint16 port = tls ? server.SslPort() : server.TcpPort();
    ZuBoundsTestPeer peer;
    QVERIFY2(peer.Open(port), qPrintable(peer.Error()));
    if (tls)
        QVERIFY2(peer.StartTls(), qPrintable(peer.Error()));
    QCOMPARE(peer.Receive(14, 10000).size(), 14); // the server's validation
    QVERIFY(peer.Send(ZuBoundsTestMessages::IcePing(m_fixture->Ice(), "ZuFileReader"), QDeadlineTimer(5000)));
    const QByteArray reply = peer.Receive(14, 10000);
    QCOMPARE(reply.size(), 14);
    QCOMPARE(int(reply.at(8)), 2);
    QVERIFY(peer.Receive(qFromLittleEndian<qint32>(reply.constData() + 10) - 14, 5000).size() > 0);

    ZuBoundsTestCrowd::Plan plan;
    plan.port = port;
    plan.peers = 80;
    plan.addresses = 20;
    plan.tls = tls;
    ZuBoundsTestCrowd crowd(plan);
    crowd.Start();
    // What comes before the end of the stream: Ice's close message, alone.
    const QByteArray last = peer.Receive(keepsSending ? 14 : 64, 60000);
    QVERIFY2(peer.FarSideClosed() || !last.isEmpty(), "the connection was kept");
    QCOMPARE(last.size(), 14);
    QCOMPARE(last.left(4), QByteArray("IceP"));
    QCOMPARE(int(last.at(8)), 4);
    QCOMPARE(qFromLittleEndian<qint32>(last.constData() + 10), 14);
    if (!keepsSending)
        return;
    // The peer sends a heartbeat at each look until the server has ended the connection.
    QElapsedTimer told;
    told.start();
    const bool ended = QTest::qWaitFor(
        [&peer] {
            return !peer.Send(ZuBoundsTestMessages::Heartbeat(), QDeadlineTimer(1000)) || peer.FarSideClosed();
        },
        20000);
    QVERIFY2(ended && peer.FarSideClosed(),
             qPrintable(QStringLiteral("still open %1 ms after the close message").arg(told.elapsed())));
}

// The file server runs with a descriptor limit of 1,024. Strangers from 100 addresses open 1,500
// TCP connections to its SSL port and send nothing, opened again as soon as they are closed: they
// count from the beginning of their handshakes, so the server keeps descriptors for others, and
// its TCP port serves the file client's reads all the while (three seconds of them once the
// strangers are all in).
void TestServerCaps::silentTlsSocketsKeepTheTcpPortOpen()
{
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_fixture->Files(), &error, 1024), qPrintable(error));
    ZuBoundsTestCrowd::Plan plan;
    plan.port = server.SslPort();
    plan.peers = 1500;
    plan.addresses = 100;
    plan.reopen = true;
    ZuBoundsTestCrowd crowd(plan);
    crowd.Start();
    QVERIFY(crowd.WaitUntilAllOpened(60000));
    QStringList failures;
    int most = 0;
    QElapsedTimer calling;
    calling.start();
    while (calling.elapsed() < 3000) {
        const QString failed = m_fixture->HonestCall(Kind::File, server);
        if (!failed.isEmpty())
            failures << QStringLiteral("%1 ms: %2").arg(calling.elapsed()).arg(failed);
        most = std::max(most, ZuBoundsTestProbe::Descriptors(server.Pid()));
        QTest::qWait(500); // the honest client's pace while the crowd runs
    }
    qInfo("%d strangers' connections opened, %d closed by the server; the server held %d descriptors at most",
          crowd.Opened(), crowd.Closed(), most);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("; "))));
    QVERIFY2(most < 1024 - 16, qPrintable(QStringLiteral("%1 descriptors").arg(most)));
}

// A TLS handshake whose client hello comes a byte every three quarters of the server's bound,
// always soon enough for Ice's own time-out (which each byte defers), is closed within two bounds
// of its beginning: the file server and the server base.
void TestServerCaps::trickledTlsHandshakeIsClosed()
{
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::Base, m_fixture->Files(), &error), qPrintable(error));
    const QByteArray hello = ZuBoundsTestPeer::ClientHello();
    QVERIFY(hello.size() > 20);
    ZuBoundsTestPeer peer;
    QVERIFY(peer.Open(server.SslPort()));
    QElapsedTimer open;
    open.start();
    const quint16 port = peer.LocalPort();
    int sent = 0;
    qint64 nextByte = 0;
    bool kept = true;
    while (kept && open.elapsed() < IdleBound * 2000 && sent < hello.size()) {
        if (open.elapsed() >= nextByte) {
            peer.SendNow(hello.mid(sent++, 1));
            nextByte += IdleBound * 750;
        }
        // Until the server lets the connection go, or the next byte is due.
        kept = !QTest::qWaitFor([&] { return !ZuBoundsTestProbe::ServerKeeps(server.SslPort(), port); },
                                int(std::max<qint64>(1, nextByte - open.elapsed())));
    }
    qInfo("%s after %lld ms, %d bytes sent", kept ? "still open" : "closed", open.elapsed(), sent);
    QVERIFY2(!kept, qPrintable(QStringLiteral("still open after %1 ms, %2 bytes sent").arg(open.elapsed()).arg(sent)));
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int served = ZuBoundsTestServing::runIfAsked();
    if (served >= 0)
        return served;
    TestServerCaps test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_server_caps.moc"
