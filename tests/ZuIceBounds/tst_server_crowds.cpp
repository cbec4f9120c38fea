// Crowds of strangers against what each Ice server of the suite holds for its peers together:
// strangers from many loopback addresses (ZuBoundsTestCrowd) each hold just under what the server
// lets one connection hold (a header that claims almost the largest message Ice takes and most of
// its body, answers it asks for and never reads), over TCP and TLS, opened again as soon as they
// are closed, beside the suite's honest clients. Under each crowd the server's peak memory stays
// within 128 MiB of its idle level and the honest clients are served whole; 30 s after the crowd
// has left the server is back within 32 MiB of idle; its log gets a few lines a second about the
// connections it closes.
#include "ZuBoundsTestCrowd.h"
#include "ZuBoundsTestFixture.h"
#include "ZuBoundsTestKinds.h"
#include "ZuBoundsTestMessages.h"
#include "ZuBoundsTestPeer.h"
#include "ZuBoundsTestProbe.h"
#include "ZuBoundsTestServer.h"
#include "ZuBoundsTestServing.h"

#include <Ice/Ice.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QtTest>

#include <climits>
#include <memory>
#include <vector>

using namespace zuboundstest;

namespace {

// What the server's log may say about the connections it closes: a few lines a second (one for
// each reason, and one that counts the others of the last second), and a few more.
bool FewLines(int lines, qint64 ms)
{
    return lines <= 6 * int(ms / 1000 + 1) + 6;
}

// The lines about connections the server closed.
int CutLines(const QByteArray &log)
{
    int lines = 0;
    for (const QByteArray &line : log.split('\n'))
        lines += line.contains("closed the connection from") || line.contains("more connection") ? 1 : 0;
    return lines;
}

// A crowd's run against one server: what the server held before, at its peak, and after.
class CrowdRun
{
public:
    CrowdRun(ZuBoundsTestServer &server)
        : m_server(server)
        , m_idle(ZuBoundsTestProbe::Memory(server.Pid(), "VmRSS"))
    {
        m_running.start();
    }

    qint64 Idle() const { return m_idle; }
    qint64 Peak() const { return ZuBoundsTestProbe::Memory(m_server.Pid(), "VmHWM") - m_idle; }
    // Waits until the server holds no more than BackWithin above its idle level, BackWithinMs at
    // most; what it holds above it then.
    qint64 Back() const
    {
        qint64 above = 0;
        (void)QTest::qWaitFor(
            [&] {
                above = ZuBoundsTestProbe::Memory(m_server.Pid(), "VmRSS") - m_idle;
                return above <= BackWithin;
            },
            BackWithinMs);
        return above;
    }
    qint64 Elapsed() const { return m_running.elapsed(); }
    // Once the crowd has gone: stops the server (its log is shown when the honest clients met
    // failures), tells how the run went, and returns the lines about connections it closed.
    int Finish(const QStringList &failures, int opened, int closed, qint64 peak, qint64 back)
    {
        const QByteArray log = m_server.Stop();
        if (!failures.isEmpty())
            qInfo("%s", log.constData());
        const int lines = CutLines(log);
        qInfo("%d connections opened, %d closed by the server; the server came to hold %lld MiB more, %lld MiB "
              "after; %d lines in %lld ms",
              opened, closed, peak >> 20, back >> 20, lines, Elapsed());
        return lines;
    }

    // Once the honest clients are done: stops the crowd and the server (Finish), and returns what
    // went wrong, if anything: the honest clients' failures, a peak above within, the level not
    // back within BackWithin, or more lines than a few a second.
    QString End(const QStringList &failures, ZuBoundsTestCrowd &crowd, qint64 within)
    {
        const qint64 peak = Peak();
        crowd.Stop();
        const qint64 back = Back();
        const int lines = Finish(failures, crowd.Opened(), crowd.Closed(), peak, back);
        if (!failures.isEmpty())
            return failures.join(QLatin1String("; "));
        if (peak >= within)
            return QStringLiteral("%1 MiB").arg(peak >> 20);
        if (back > BackWithin)
            return QStringLiteral("%1 MiB after the crowd").arg(back >> 20);
        if (!FewLines(lines, Elapsed()))
            return QStringLiteral("%1 lines").arg(lines);
        return QString();
    }

private:
    ZuBoundsTestServer &m_server;
    const qint64 m_idle;
    QElapsedTimer m_running;
};

} // namespace

class TestServerCrowds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void manyStrangersStayWithinTheBudget_data();
    void manyStrangersStayWithinTheBudget();
    void strangersBesideParallelTransfers();
    void tricklingStrangersBesideParallelTransfers_data();
    void tricklingStrangersBesideParallelTransfers();
    void trickledMessagesBesideUploads_data();
    void trickledMessagesBesideUploads();
    void halfSentRequestsStayWithinTheBudget_data();
    void halfSentRequestsStayWithinTheBudget();
    void unreadPingsToTheEchoPortStayWithinTheBudget_data();
    void unreadPingsToTheEchoPortStayWithinTheBudget();
    void closedConnectionsAreLetGo_data();
    void closedConnectionsAreLetGo();

private:
    std::unique_ptr<ZuBoundsTestFixture> m_fixture;
};

void TestServerCrowds::initTestCase()
{
    m_fixture = std::make_unique<ZuBoundsTestFixture>();
    QVERIFY2(m_fixture->IsValid(), qPrintable(m_fixture->Error()));
    QVERIFY2(ZuBoundsTestFixture::RaiseDescriptorLimit(4096), "this test needs 4096 descriptors");
}

void TestServerCrowds::cleanupTestCase()
{
    m_fixture.reset();
}

void TestServerCrowds::manyStrangersStayWithinTheBudget_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("request");
    // The size of the request's text, or of the read it asks for, and what one answer holds.
    QTest::addColumn<int>("size");
    // Texts are kept to the size of an honest request: up to twenty are translated at once, each
    // held several times over meanwhile, which is the pool's share whoever sends.
    QTest::newRow("farm server's echo port, pings of 256 KiB") << Kind::Farm << "ping" << 256 * 1024;
    QTest::newRow("server base, pings of 256 KiB") << Kind::Base << "ping" << 256 * 1024;
    QTest::newRow("file server, reads of 512 KiB") << Kind::File << "read" << ReadAnswer;
    QTest::newRow("translation server, texts of 64 KiB") << Kind::Translation << "translate" << 64 * 1024;
}

// 48 strangers' connections from 16 addresses: 32 ask for 10 MiB of answers each and read none, 8
// ask as much and read a quarter of a MiB every half second, 8 send 900,000 bytes of a message
// of 1,000,000 and stop, all opened again once closed; none of them alone passes its connection's
// bound, all together far more than the server's budget. The server comes to hold no more than
// its budget allows, and serves an honest caller meanwhile.
void TestServerCrowds::manyStrangersStayWithinTheBudget()
{
    QFETCH(Kind, kind);
    QFETCH(QString, request);
    QFETCH(int, size);

    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(kind, m_fixture->Files(), &error), qPrintable(error));
    CrowdRun run(server);

    const QByteArray one = m_fixture->RequestOf(request, size);
    QByteArray asking;
    for (qint64 asked = 0; asked < (qint64(10) << 20); asked += size)
        asking += one;
    ZuBoundsTestCrowd::Plan silent;
    silent.port = server.TcpPort();
    silent.peers = 32;
    silent.addresses = 16;
    silent.opening = asking;
    silent.reopen = true;
    silent.receiveBuffer = 64 * 1024;
    ZuBoundsTestCrowd::Plan slow = silent;
    slow.peers = 8;
    ZuBoundsTestCrowd::Plan halfSent = silent;
    halfSent.peers = 8;
    halfSent.opening = ZuBoundsTestMessages::HalfSent(m_fixture->Ice(), 900000, HalfSentClaim);
    ZuBoundsTestCrowd silentCrowd(silent);
    ZuBoundsTestCrowd halfSentCrowd(halfSent);
    silentCrowd.Start();
    halfSentCrowd.Start();
    // The slow readers are the test's own, read a quarter of a MiB every half second.
    std::vector<std::unique_ptr<ZuBoundsTestPeer>> readers;
    for (int p = 0; p < slow.peers; ++p) {
        readers.push_back(std::make_unique<ZuBoundsTestPeer>());
        QVERIFY(readers.back()->Open(server.TcpPort(), 64 * 1024, ZuBoundsTestCrowd::Address(p)));
        readers.back()->Send(asking, QDeadlineTimer(10000));
    }
    QVERIFY(silentCrowd.WaitUntilAllOpened(60000));
    QVERIFY(halfSentCrowd.WaitUntilAllOpened(60000));

    QStringList failures;
    QElapsedTimer reading;
    reading.start();
    while (reading.elapsed() < 4000) {
        const QString failed = m_fixture->HonestCall(kind, server);
        if (!failed.isEmpty())
            failures << failed;
        for (const std::unique_ptr<ZuBoundsTestPeer> &reader : readers)
            reader->Receive(256 * 1024, 20);
        QTest::qWait(300); // the honest client's and the slow readers' pace while the crowds run
    }
    const qint64 peak = run.Peak();
    silentCrowd.Stop();
    halfSentCrowd.Stop();
    readers.clear();
    const qint64 back = run.Back();
    const int lines = run.Finish(failures, silentCrowd.Opened() + halfSentCrowd.Opened(),
                                 silentCrowd.Closed() + halfSentCrowd.Closed(), peak, back);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1String("; "))));
    QVERIFY2(peak < CrowdWithin, qPrintable(QStringLiteral("%1 MiB").arg(peak >> 20)));
    QVERIFY2(back <= BackWithin, qPrintable(QStringLiteral("%1 MiB after the crowd").arg(back >> 20)));
    QVERIFY2(FewLines(lines, run.Elapsed()), qPrintable(QStringLiteral("%1 lines").arg(lines)));
}

// Beside four of the engine's transfers of the 48 MiB file at their full read-ahead (16 MiB each,
// over four connections each), strangers from 100 addresses each hold just under what one
// connection may: 300 send a header that claims 1,000,000 bytes and 250,000 bytes of its body, 24
// ask for 11 MiB of reads and read none; each is opened again as soon as it is closed. The
// transfers get everything, and the server holds no more than its budget allows.
void TestServerCrowds::strangersBesideParallelTransfers()
{
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_fixture->Files(), &error), qPrintable(error));
    CrowdRun run(server);

    ZuBoundsTestCrowd::Plan halfSent;
    halfSent.port = server.TcpPort();
    halfSent.peers = 300;
    halfSent.addresses = 100;
    halfSent.opening = ZuBoundsTestMessages::HalfSent(m_fixture->Ice(), 250000, HalfSentClaim);
    halfSent.reopen = true;
    ZuBoundsTestCrowd::Plan unread = halfSent;
    unread.peers = 24;
    unread.firstAddress = 100;
    unread.addresses = 24;
    unread.receiveBuffer = 64 * 1024;
    unread.opening.clear();
    for (qint64 asked = 0; asked < (qint64(11) << 20); asked += ReadAnswer)
        unread.opening += ZuBoundsTestMessages::Read(m_fixture->Ice(), asked, ReadAnswer);
    // Heartbeats, as an Ice client sends them: they tell it it was cut. The server's close waits
    // behind the answers it never reads, and only a request the server had not read yet when it
    // cut the connection would have told it otherwise.
    unread.repeated = ZuBoundsTestMessages::Heartbeat();
    unread.everyMs = 100;
    ZuBoundsTestCrowd halfSentCrowd(halfSent);
    ZuBoundsTestCrowd unreadCrowd(unread);
    halfSentCrowd.Start();
    unreadCrowd.Start();
    QVERIFY(halfSentCrowd.WaitUntilAllOpened(60000));
    QVERIFY(unreadCrowd.WaitUntilAllOpened(60000));
    // A stranger that asks and does not read looks like a reader while its socket's buffers take
    // its first answers: the server tells them apart once it has had to cut it (which the crowd
    // answers by opening another connection at once).
    QVERIFY(QTest::qWaitFor([&] { return unreadCrowd.Closed() >= unread.peers; }, 60000));

    const QString failed = m_fixture->ParallelTransfers(server, 4, 120000);
    const qint64 peak = run.Peak();
    halfSentCrowd.Stop();
    unreadCrowd.Stop();
    const qint64 back = run.Back();
    const int lines = run.Finish(failed.isEmpty() ? QStringList() : QStringList(failed),
                                 halfSentCrowd.Opened() + unreadCrowd.Opened(),
                                 halfSentCrowd.Closed() + unreadCrowd.Closed(), peak, back);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY2(peak < CrowdWithin, qPrintable(QStringLiteral("%1 MiB").arg(peak >> 20)));
    QVERIFY2(back <= BackWithin, qPrintable(QStringLiteral("%1 MiB after the crowd").arg(back >> 20)));
    QVERIFY2(FewLines(lines, run.Elapsed()), qPrintable(QStringLiteral("%1 lines").arg(lines)));
}

void TestServerCrowds::tricklingStrangersBesideParallelTransfers_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<int>("claim");
    QTest::addColumn<int>("peers");
    // Whether each first asks for a small read (its connection is served then), and how often it
    // sends a byte of its message after its header.
    QTest::addColumn<bool>("servedFirst");
    QTest::addColumn<int>("everyMs");
    // What the server may come to hold above its idle level.
    QTest::addColumn<qint64>("within");
    // Headers that claim little make Ice reserve little, and are charged no more: the crowd costs
    // the server its connections (the table's 32 MiB at most) and what they claim (2 MiB), and
    // none of them needs another's room. Over TCP, and over TLS with the client pair (a TLS
    // connection costs the table more: fewer of them fill it).
    const qint64 smallClaims = qint64(48) << 20;
    QTest::newRow("claims of 1,000 bytes") << false << 1000 << 2300 << false << 2000 << smallClaims;
    QTest::newRow("claims of 1,000 bytes, TLS") << true << 1000 << 400 << false << 2000 << smallClaims;
    // Headers that claim the largest message Ice takes: the strangers' share is full to the byte,
    // and those cut for others' room come back at once.
    QTest::newRow("claims of the largest message") << false << (1 << 20) << 2300 << false << 2000 << CrowdWithin;
    // Peers served once, whose next message claims almost the largest, opened again at once: a
    // message on its way in, however recently its last byte came, is no work done for them, and
    // each new connection of theirs looks at work only until one of their address goes for its
    // pace.
    QTest::newRow("served once, then claims of 1,000,000") << false << 1000000 << 300 << true << 500 << CrowdWithin;
}

// Strangers from 9 addresses send a header (some after a small read, which makes them served) and
// then one byte of its message every few hundred milliseconds or seconds, and are opened again as
// soon as they are closed; beside them, two rounds of four of the engine's
// transfers of the 48 MiB file, then four times 16 clients at once that read 64 KiB each, whose
// connections are strangers too until their first request is read. The honest clients get
// everything, and the server holds no more than its budget allows.
void TestServerCrowds::tricklingStrangersBesideParallelTransfers()
{
    QFETCH(bool, tls);
    QFETCH(int, claim);
    QFETCH(int, peers);
    QFETCH(bool, servedFirst);
    QFETCH(int, everyMs);
    QFETCH(qint64, within);
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_fixture->Files(), &error), qPrintable(error));
    CrowdRun run(server);
    ZuBoundsTestCrowd::Plan plan;
    plan.port = tls ? server.SslPort() : server.TcpPort();
    plan.peers = peers;
    plan.addresses = 9;
    if (servedFirst)
        plan.opening = ZuBoundsTestMessages::Read(m_fixture->Ice(), 0, 1024);
    plan.opening += ZuBoundsTestMessages::HalfSent(m_fixture->Ice(), servedFirst ? 100 : 0, claim);
    plan.repeated = QByteArray(1, 'h');
    plan.everyMs = everyMs;
    plan.reopen = true;
    plan.tls = tls;
    ZuBoundsTestCrowd crowd(plan);
    QElapsedTimer crowding;
    crowding.start();
    crowd.Start();
    QVERIFY(crowd.WaitUntilAllOpened(120000));
    QStringList failures;
    for (int round = 0; round < 2; ++round) {
        const QString failed = m_fixture->ParallelTransfers(server, 4, 120000);
        if (!failed.isEmpty())
            failures << failed;
    }
    // Clients that come at once, each a stranger on a connection of its own until its read is
    // read, and with no second try.
    for (int round = 0; round < 4; ++round) {
        const QString failed = m_fixture->ReadsAtOnce(server.TcpPort(), 16, 64 * 1024);
        if (!failed.isEmpty())
            failures << QStringLiteral("round %1: %2").arg(round).arg(failed);
    }
    const int cut = crowd.Closed();
    const qint64 crowded = crowding.elapsed();
    const QString verdict = run.End(failures, crowd, within);
    QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
    // Claims that all fit the strangers' share never need another's room: none of them is cut
    // before its message has been arriving for the idle bound.
    if (qint64(claim) * peers < (qint64(8) << 20) && crowded < ServerIdleBound * 1000)
        QCOMPARE(cut, 0);
}

void TestServerCrowds::trickledMessagesBesideUploads_data()
{
    QTest::addColumn<bool>("honestAddress");
    QTest::addColumn<int>("peers");
    QTest::addColumn<int>("addresses");
    QTest::addColumn<int>("everyMs");
    // Behind the honest clients' own address (one NAT, one /64): the tricklers' cuts mark it,
    // and the honest clients' messages behind it must still find room. An upload's first block
    // there was refused now and then (one of four uploads, one run in twelve to thirty), while
    // the tricklers, cut for one another, held all the room of those on their way out. Over
    // loopback each block is whole in the socket when its header is read, which the server takes
    // for work; over a slower link it is not, and such uploads still fail.
    QTest::newRow("from the honest address") << true << 60 << 1 << 50;
    // From 100 others: whatever marks their addresses, the honest uploads' blocks are at work.
    QTest::newRow("from 100 addresses") << false << 600 << 100 << 500;
}

// Peers served once (a small read) that then send a header claiming 1,000,000 bytes and trickle
// its message, opened again as soon as they are closed; beside them, four of the engine's
// transfers read the 48 MiB file, then four write copies of it (blocks of 100 KiB, each a message
// larger than a request) to the server. Every copy is whole, and the server holds no more than
// its budget allows.
void TestServerCrowds::trickledMessagesBesideUploads()
{
    QFETCH(bool, honestAddress);
    QFETCH(int, peers);
    QFETCH(int, addresses);
    QFETCH(int, everyMs);
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::File, m_fixture->Files(), &error), qPrintable(error));
    CrowdRun run(server);
    ZuBoundsTestCrowd::Plan plan;
    plan.port = server.TcpPort();
    plan.peers = peers;
    plan.addresses = addresses;
    plan.honestAddress = honestAddress;
    plan.opening = ZuBoundsTestMessages::Read(m_fixture->Ice(), 0, 1024)
                   + ZuBoundsTestMessages::HalfSent(m_fixture->Ice(), 100, 1000000);
    plan.repeated = QByteArray(1, 'h');
    plan.everyMs = everyMs;
    plan.reopen = true;
    ZuBoundsTestCrowd crowd(plan);
    crowd.Start();
    QVERIFY(crowd.WaitUntilAllOpened(120000));
    QStringList failures;
    for (const auto direction : {ZuBoundsTestFixture::Direction::Download, ZuBoundsTestFixture::Direction::Upload}) {
        const QString failed = m_fixture->ParallelTransfers(server, 4, 120000, direction);
        if (!failed.isEmpty())
            failures << (direction == ZuBoundsTestFixture::Direction::Upload ? QStringLiteral("uploads: ")
                                                                             : QStringLiteral("downloads: "))
                            + failed;
    }
    const QString verdict = run.End(failures, crowd, CrowdWithin);
    QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
}

void TestServerCrowds::halfSentRequestsStayWithinTheBudget_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("v6");
    QTest::addColumn<int>("peers");
    // The file server over TCP, and over TLS with the client pair every installation carries.
    QTest::newRow("file server") << Kind::File << false << false << 300;
    QTest::newRow("file server, TLS") << Kind::File << true << false << 200;
    // The translation server, from many addresses and from ::1.
    QTest::newRow("translation server") << Kind::Translation << false << false << 250;
    QTest::newRow("translation server, IPv6") << Kind::Translation << false << true << 250;
}

// Connections each send 900,000 bytes of a message of 1,000,000 and stop, none of them ever
// served, and are opened again as soon as they are closed: the server keeps within its budget,
// serves an honest caller, and logs a few lines a second.
void TestServerCrowds::halfSentRequestsStayWithinTheBudget()
{
    QFETCH(Kind, kind);
    QFETCH(bool, tls);
    QFETCH(bool, v6);
    QFETCH(int, peers);
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(kind, m_fixture->Files(), &error, 0, QLatin1String(v6 ? "::1" : "127.0.0.1")),
             qPrintable(error));
    CrowdRun run(server);
    ZuBoundsTestCrowd::Plan plan;
    plan.port = tls ? server.SslPort() : server.TcpPort();
    plan.peers = peers;
    plan.addresses = 50;
    plan.opening = ZuBoundsTestMessages::HalfSent(m_fixture->Ice(), 900000, HalfSentClaim);
    plan.reopen = true;
    plan.tls = tls;
    plan.v6 = v6;
    ZuBoundsTestCrowd crowd(plan);
    crowd.Start();
    QVERIFY(crowd.WaitUntilAllOpened(120000));
    QStringList failures;
    QElapsedTimer crowding;
    crowding.start();
    while (crowding.elapsed() < 4000) {
        const QString failed = v6 ? QString() : m_fixture->HonestCall(kind, server);
        if (!failed.isEmpty())
            failures << failed;
        QTest::qWait(500); // the honest client's pace while the crowd runs
    }
    const QString verdict = run.End(failures, crowd, CrowdWithin);
    QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
}

void TestServerCrowds::unreadPingsToTheEchoPortStayWithinTheBudget_data()
{
    // The mode the pings are sent with: the echo's own, or one Ice refuses with a warning each.
    QTest::addColumn<int>("mode");
    QTest::newRow("idempotent") << int(Ice::Idempotent);
    QTest::newRow("normal, refused") << int(Ice::Normal);
}

// 96 connections to the farm server's echo port send pings of almost 1 MiB, one after another,
// and read nothing, opened again as soon as they are closed: the server holds no more than its
// budget allows, and answers an honest ping meanwhile.
void TestServerCrowds::unreadPingsToTheEchoPortStayWithinTheBudget()
{
    QFETCH(int, mode);
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(Kind::Farm, m_fixture->Files(), &error), qPrintable(error));
    CrowdRun run(server);
    ZuBoundsTestCrowd::Plan plan;
    plan.port = server.TcpPort();
    plan.peers = 96;
    plan.addresses = 24;
    plan.repeated = ZuBoundsTestMessages::Ping(m_fixture->Ice(), (1 << 20) - 1024, Ice::OperationMode(mode));
    plan.reopen = true;
    plan.receiveBuffer = 64 * 1024;
    ZuBoundsTestCrowd crowd(plan);
    crowd.Start();
    QVERIFY(crowd.WaitUntilAllOpened(60000));
    QStringList failures;
    QElapsedTimer crowding;
    crowding.start();
    while (crowding.elapsed() < 6000) {
        QElapsedTimer calling;
        calling.start();
        const QString failed = m_fixture->PingRoundTrip(server.TcpPort());
        if (!failed.isEmpty())
            failures << QStringLiteral("%1 (after %2 ms)").arg(failed).arg(calling.elapsed());
        QTest::qWait(500);
    }
    const QString verdict = run.End(failures, crowd, CrowdWithin);
    QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int served = ZuBoundsTestServing::runIfAsked();
    if (served >= 0)
        return served;
    TestServerCrowds test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

void TestServerCrowds::closedConnectionsAreLetGo_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("file server") << Kind::File;
    QTest::newRow("translation server") << Kind::Translation;
    QTest::newRow("server base") << Kind::Base;
    QTest::newRow("farm server's echo port") << Kind::Farm;
}

// Peers that open connections and send bytes that are no message, as fast as the server closes
// them: what the server holds comes back with each connection closed. Ice's connection monitor
// kept every connection it had watched until its next round, half the idle bound later, so the
// server grew by about 3 KiB for each connection opened in those seconds (164 MiB for 52,000).
void TestServerCrowds::closedConnectionsAreLetGo()
{
    QFETCH(Kind, kind);
    ZuBoundsTestServer server;
    QString error;
    QVERIFY2(server.Start(kind, m_fixture->Files(), &error), qPrintable(error));
    const qint64 idle = ZuBoundsTestProbe::Memory(server.Pid(), "VmRSS");
    ZuBoundsTestCrowd::Plan plan;
    plan.port = server.TcpPort();
    plan.peers = 50;
    plan.addresses = 50;
    plan.opening = QByteArray("JUNK") + QByteArray(10, '\0');
    plan.reopen = true;
    ZuBoundsTestCrowd crowd(plan);
    crowd.Start();
    // Connections enough that what each left behind would show: 15,000 took about 1.5 s here,
    // within one round of the monitor of the file and translation servers (half their idle bound).
    const int opened = 15000;
    QVERIFY2(QTest::qWaitFor([&] { return crowd.Closed() >= opened; }, 120000),
             qPrintable(QStringLiteral("%1 connections closed").arg(crowd.Closed())));
    const qint64 held = ZuBoundsTestProbe::Memory(server.Pid(), "VmRSS") - idle;
    crowd.Stop();
    qInfo("%d connections opened, %d closed by the server; the server held %lld MiB more", crowd.Opened(),
          crowd.Closed(), held >> 20);
    server.Stop();
    QVERIFY2(held < (qint64(16) << 20), qPrintable(QStringLiteral("%1 MiB").arg(held >> 20)));
}

#include "tst_server_crowds.moc"
