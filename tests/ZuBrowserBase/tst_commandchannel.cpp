/*
 * Tests the command channel end to end: FTcpClient on one side, servers made through FTcpServerMgr
 * on the other, and small handlers that echo, count or overfill replies. Clients run in the test's
 * event loop and hand replies over by signal; the receiver acknowledges each with ReceivedCommand,
 * and once nothing is outstanding the connection closes, which many tests confirm by a connection
 * count of 0. Handlers run on the server's worker threads, so what they share with a test is
 * atomic or locked. RawPeer bypasses the client to send bytes no proper client would.
 */
#include "CommandTestServer.h"
#include "CommandTestSupport.h"
#include "FCommandReader.h"
#include "FTcpClient.h"
#include "FTcpClientManger.h"
#include "FTcpDealerContainer.h"
#include "FTcpListener.h"
#include "FTcpServerMgr.h"
#include "ZuTestSupport.h"
#include "ZuTestWarningCapture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <map>
#include <memory>

namespace {

// The manager returns the same client for the same name, so the running number gives each call a
// fresh one, with no queue, listener or connection left from an earlier test.
FTcpClient *newClient(const QString &host, int port)
{
    static int serial = 0;
    FTcpClient *client = FTcpClientManger::GetTcpClient(QStringLiteral("client %1").arg(++serial));
    client->InitTcpClient(host, port);
    return client;
}

// Ids that are not listed have no handler, so commands with them get no reply.
std::unique_ptr<FCommandDealer> echoDealer(std::initializer_list<unsigned char> ids)
{
    auto dealer = std::make_unique<FCommandDealer>();
    for (const unsigned char id : ids)
        dealer->AddCommandDealers(new EchoHandler(id));
    return dealer;
}

// A peer that writes raw bytes to a server and collects the commands coming back.
class RawPeer : public QObject
{
public:
    explicit RawPeer(int port)
    {
        connect(&socket, &QTcpSocket::readyRead, this, [this] {
            m_buffer += socket.readAll();
            // m_buffer lives on between calls because one readyRead may bring a part of a frame,
            // or several frames at once.
            m_reader.Read(m_buffer, [this](FCommand &command) { replies.push_back(FrameCommand(command)); });
        });
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        socket.waitForConnected(5000);
    }

    // Writes in pieces of chunk bytes (all at once when 0), each piece given time to arrive alone.
    void send(const QByteArray &bytes, int chunk = 0)
    {
        // With chunk 0 the step is the whole length, so the loop writes once; empty input writes
        // nothing.
        const int step = chunk > 0 ? chunk : bytes.size();
        for (int at = 0; at < bytes.size(); at += step) {
            socket.write(bytes.mid(at, step));
            if (chunk > 0) {
                // Flushing and pausing keeps the pieces from being joined into one larger write
                // before the server reads them.
                socket.waitForBytesWritten(1000);
                QThread::msleep(2);
            }
        }
    }

    QStringList tags(const QString &name = QStringLiteral("tag")) const
    {
        QStringList values;
        for (const FrameCommand &reply : replies)
            values << QString::fromUtf8(reply.GetVar(name));
        return values;
    }

    QTcpSocket socket;
    std::vector<FrameCommand> replies;

private:
    QByteArray m_buffer;
    FCommandReader m_reader;
};

// Collects the tags of a client's replies, acknowledging each one.
class ReplyTags : public QObject
{
public:
    explicit ReplyTags(FTcpClient *client)
    {
        // Passing this as the context ends the connection together with the collector; the client
        // outlives it, and the lambda would otherwise write to a dead object.
        connect(client, &FTcpClient::RecvCommand, this, [this, client](FCommand reply) {
            tags << QString::fromUtf8(reply.GetVar(QStringLiteral("tag")));
            // Without the acknowledgement the client would keep waiting and hold its connection
            // open.
            client->ReceivedCommand();
        });
    }
    QStringList tags;
};

FrameCommand tagged(unsigned char id, const QString &tag)
{
    FrameCommand command(id, 0, 0);
    command.AddVar(QStringLiteral("tag"), tag.toUtf8());
    return command;
}

// Holds references to locals of the test, so the test has to remove the listener from its client
// before those locals go out of scope. The destructor flag shows that the client really deleted
// it.
class CountingListener : public FTcpListener
{
public:
    CountingListener(int &calls, bool &destroyed)
        : m_calls(calls)
        , m_destroyed(destroyed)
    {
    }
    ~CountingListener() override { m_destroyed = true; }
    void OnRecvCommand(FCommand) override { ++m_calls; }

private:
    int &m_calls;
    bool &m_destroyed;
};

// Counts the commands it gets; replies with nothing.
class CountingHandler : public FBase_Command
{
public:
    CountingHandler(unsigned char id, std::shared_ptr<std::atomic<int>> count)
        : m_id(id)
        , m_count(std::move(count))
    {
    }
    unsigned char GetCommandID() const override { return m_id; }
    void DealCommand(FCommand &, FCommandDealer *) override { ++*m_count; }
    // Clones share one counter through the shared_ptr, so the test sees the total however many
    // copies the server makes; it is atomic because the clones may run on different threads.
    FBase_Command *Clone() const override { return new CountingHandler(*this); }

private:
    unsigned char m_id;
    std::shared_ptr<std::atomic<int>> m_count;
};

std::unique_ptr<FCommandDealer> countingDealer(unsigned char id, const std::shared_ptr<std::atomic<int>> &count)
{
    auto dealer = std::make_unique<FCommandDealer>();
    dealer->AddCommandDealers(new CountingHandler(id, count));
    return dealer;
}

// Replies with the command, adding its own name and the thread that runs it.
class NamedEchoHandler : public FBase_Command
{
public:
    NamedEchoHandler(unsigned char id, const QByteArray &name)
        : m_id(id)
        , m_name(name)
    {
    }
    unsigned char GetCommandID() const override { return m_id; }
    void DealCommand(FCommand &command, FCommandDealer *dealer) override
    {
        // The extra values go into a copy. A second handler for the same id then still finds the
        // command as it was received, without the first one's "by" and "thread".
        FCommand reply(command);
        reply.AddVar(QStringLiteral("by"), m_name);
        // The thread pointer as a number serves as the name of a worker, so a test can tell which
        // worker served a connection.
        reply.AddVar(QStringLiteral("thread"), QByteArray::number(quintptr(QThread::currentThread())));
        dealer->AddCommand(reply);
    }
    FBase_Command *Clone() const override { return new NamedEchoHandler(*this); }

private:
    unsigned char m_id;
    QByteArray m_name;
};

// Tries to answer with a command too large for a frame, counts the refusal, then answers with the
// command it got.
class OversizedReplyHandler : public FBase_Command
{
public:
    OversizedReplyHandler(unsigned char id, std::shared_ptr<std::atomic<int>> refused)
        : m_id(id)
        , m_refused(std::move(refused))
    {
    }
    unsigned char GetCommandID() const override { return m_id; }
    void DealCommand(FCommand &command, FCommandDealer *dealer) override
    {
        FCommand big(command);
        // The payload alone already has the size allowed for a whole frame, so with the rest of
        // the command it must exceed the limit.
        big.AddVar(QStringLiteral("payload"), QByteArray(FCommand::MaxFrameSize, 'x'));
        if (!dealer->AddCommand(big))
            ++*m_refused;
        // big was a copy, so the command sent back here is still the small one.
        dealer->AddCommand(command);
    }
    FBase_Command *Clone() const override { return new OversizedReplyHandler(*this); }

private:
    unsigned char m_id;
    std::shared_ptr<std::atomic<int>> m_refused;
};

// Takes commands in a thread of its own, by a slot found by name.
class CommandSink : public QObject
{
    Q_OBJECT

public:
    QList<FCommand> taken() const
    {
        // Returns a copy under the lock, because the test polls this while take may be appending
        // in the other thread.
        QMutexLocker locker(&m_lock);
        return m_taken;
    }
    bool allInOwnThread() const { return m_allInOwnThread; }

public slots:
    void take(FCommand command)
    {
        QMutexLocker locker(&m_lock);
        // Once false it stays false, so a single delivery in the wrong thread is not hidden by
        // later correct ones.
        m_allInOwnThread = m_allInOwnThread && QThread::currentThread() == thread();
        m_taken << command;
    }

private:
    mutable QMutex m_lock;
    QList<FCommand> m_taken;
    std::atomic<bool> m_allInOwnThread{true};
};

} // namespace

class TestCommandChannel : public QObject
{
    Q_OBJECT

private slots:
    void echoRoundTrip_data();
    void echoRoundTrip();
    void commandWithoutReplyClosesAtOnce();
    void malformedStreams_data();
    void malformedStreams();
    void manyClientsInParallel();
    void replySurvivesFailedConnects();
    void extraAcknowledgementsAreIgnored();
    void unresolvableHostIsNotReplacedByLoopback();
    void serverRegistry();
    void connectionsGoToTheLeastBusyWorker();
    void handlersRunInRegistrationOrder();
    void idleConnectionsAreDropped();
    void oversizedCommandIsRefused();
    void commandsAreDeliveredQueued();
};

void TestCommandChannel::echoRoundTrip_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("address") << QStringLiteral("127.0.0.1");
    QTest::newRow("name") << QStringLiteral("localhost");
}

void TestCommandChannel::echoRoundTrip()
{
    QFETCH(QString, host);
    CommandTestServer server(echoDealer({1, 7, 200}));
    QVERIFY(server.isRunning());
    FTcpClient *client = newClient(host, server.port());

    int listened = 0;
    bool listenerDestroyed = false;
    // The client takes over the listener; the test keeps no pointer and learns of its deletion
    // through listenerDestroyed.
    client->SetTcpListener(new CountingListener(listened, listenerDestroyed));

    std::vector<FrameCommand> sent;
    const unsigned char ids[] = {1, 7, 200};
    for (int seq = 0; seq < 6; ++seq) {
        // Six commands use the three ids twice each. The other two header bytes run through 0, 40,
        // ... 200 and 255 down to 250, so a mix-up or a sign error in the upper half of the byte
        // range would show.
        FrameCommand command(ids[seq % 3], uchar(seq * 40), uchar(255 - seq));
        command.AddVar(QStringLiteral("seq"), seq);
        command.AddVar(QStringLiteral("商品名"), QStringLiteral("ショッピング %1").arg(seq).toUtf8());
        command.AddVar(QStringLiteral("价格"), QStringLiteral("¥1,980").toUtf8());
        // The length is given because the data starts with a zero byte: 1 + 5 + 1 + 5 = 12. It
        // contains both the end marker and the beginning of a start marker, which must pass
        // through a frame as plain data.
        command.AddVar(QStringLiteral("binary"), QByteArray("\0[Zhi]\xff[Ling", 12));
        command.AddVar(QStringLiteral("empty"), QByteArray());
        sent.push_back(command);
        client->SendCommand(command, true);
    }

    std::map<int, FrameCommand> replies;
    // Declared after replies and so destroyed before it, which disconnects the lambda while the
    // map it writes to still exists.
    QObject context;
    // Connected only after the commands were sent; this relies on replies being delivered by the
    // event loop, which has not run since.
    connect(client, &FTcpClient::RecvCommand, &context, [&](FCommand reply) {
        replies.emplace(reply.GetVar(QStringLiteral("seq")).toInt(), FrameCommand(reply));
        client->ReceivedCommand();
    });
    QTRY_COMPARE(replies.size(), sent.size());
    for (const FrameCommand &command : sent) {
        const FrameCommand &reply = replies.at(command.GetVar(QStringLiteral("seq")).toInt());
        QCOMPARE(reply.GetCommandID(), command.GetCommandID());
        QCOMPARE(reply.GetRightCode(), command.GetRightCode());
        QCOMPARE(reply.GetCommandState(), command.GetCommandState());
        QCOMPARE(reply.GetVars(), command.GetVars());
    }
    // The listener gets the replies in addition to the signal, not in place of it. A duplicate
    // would show here, whereas the map drops a second reply with the same seq.
    QCOMPARE(listened, int(sent.size()));

    // All replies handled: the client lets the connection go.
    QTRY_COMPARE(server.connectCount(), 0);

    QCOMPARE(FTcpClientManger::GetTcpClient(QStringLiteral("shared")), FTcpClientManger::GetTcpClient(QStringLiteral("shared")));
    QVERIFY(FTcpClientManger::GetTcpClient(QStringLiteral("shared")) != client);
    // Must happen before the test returns, because the listener refers to listened and
    // listenerDestroyed.
    client->SetTcpListener(nullptr);
    QVERIFY(listenerDestroyed);
}

void TestCommandChannel::commandWithoutReplyClosesAtOnce()
{
    auto handled = std::make_shared<std::atomic<int>>(0);
    CommandTestServer server(countingDealer(3, handled));
    QVERIFY(server.isRunning());

    FTcpClient *client = newClient(QStringLiteral("127.0.0.1"), server.port());
    // With false no reply is awaited, so the client may close the connection without any
    // acknowledgement from the test.
    client->SendCommand(tagged(3, "once"), false);
    QTRY_COMPARE(handled->load(), 1);
    QTRY_COMPARE(server.connectCount(), 0);
    // Checked again after the connection has closed: the command must not have been sent a second
    // time.
    QCOMPARE(handled->load(), 1);
}

void TestCommandChannel::malformedStreams_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("replies");
    QTest::addColumn<bool>("disconnected");

    const QByteArray good = tagged(7, "good").ToByteArray();
    QByteArray recounted = good;
    // Byte 5 follows the five characters of "[Ling" and holds the number of end markers inside the
    // payload, as frameAround writes it. Setting it to 1 makes the frame claim one that belongs to
    // its contents.
    recounted[5] = 1;
    // A complete eight-byte header followed by more data than a frame may have, and no end marker.
    const QByteArray endless = QByteArray("[Ling\0\0]", 8) + QByteArray(FCommand::MaxFrameSize + 1024, 'x');

    // The first 30 bytes of a frame run straight into a whole one; the reader has to find the new
    // start and lose only the cut frame.
    QTest::newRow("truncated frame") << good.left(30) + good << 0 << 1 << false;
    QTest::newRow("wrong end-marker count") << recounted + good << 0 << 1 << false;
    // The junk ends in "[Lin", so the stream reads "[Lin[Ling": a broken start marker directly
    // before a real one must not swallow it.
    QTest::newRow("garbage before a start marker") << QByteArray("\0\xff junk [Zhi] [Lin", 18) + good << 0 << 1 << false;
    // Three header bytes are followed by the largest positive int. The digest matches, so only the
    // parsing of the body can turn this frame down.
    QTest::newRow("hostile body with a true digest") << frameAround(QByteArray(3, '\7') + le(0x7fffffff)) + good << 0 << 1 << false;
    // Pieces of three bytes cut even the five characters of the start marker in two, and both
    // frames still have to be answered.
    QTest::newRow("split across small writes") << good + good << 3 << 2 << false;
    QTest::newRow("oversized frame") << endless << 0 << 0 << true;
    // Short junk is tolerated, as in the rows above, but an unbroken run longer than a frame may
    // be must end the connection, or the buffer could grow without limit.
    QTest::newRow("endless junk") << QByteArray(FCommand::MaxFrameSize + 1024, 'j') << 0 << 0 << true;
}

void TestCommandChannel::malformedStreams()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, chunk);
    QFETCH(int, replies);
    QFETCH(bool, disconnected);

    CommandTestServer server(echoDealer({7}));
    QVERIFY(server.isRunning());
    RawPeer peer(server.port());
    // Waits until the server has counted the peer, so that a later count of 0 means dropped and
    // not yet to be accepted.
    QTRY_COMPARE(server.connectCount(), 1);
    peer.send(stream, chunk);

    if (disconnected) {
        QTRY_COMPARE(peer.socket.state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(server.connectCount(), 0);
    } else {
        QTRY_COMPARE(int(peer.replies.size()), replies);
        // Each reply must carry the tag "good", so none of them can stem from the damaged part of
        // the stream.
        QCOMPARE(peer.tags().count(QStringLiteral("good")), replies);
        QCOMPARE(peer.socket.state(), QAbstractSocket::ConnectedState);
    }

    // The server goes on serving a well-behaved client.
    FTcpClient *client = newClient(QStringLiteral("127.0.0.1"), server.port());
    ReplyTags echoed(client);
    client->SendCommand(tagged(7, "after"), true);
    QTRY_COMPARE(echoed.tags, QStringList{"after"});
}

void TestCommandChannel::manyClientsInParallel()
{
    constexpr int Clients = 50;
    constexpr int Commands = 200;
    CommandTestServer server(echoDealer({7}), 4);
    QVERIFY(server.isRunning());

    // seen[client][seq] counts replies. The total of 50 * 200 = 10000 could also be reached with
    // one reply lost and another doubled, so the end of the test checks that each entry is exactly
    // 1.
    std::vector<std::map<int, int>> seen(Clients);
    int total = 0;
    // Declared after seen and total, so the lambdas are disconnected before the variables they
    // capture disappear.
    QObject context;
    std::vector<FTcpClient *> clients;
    for (int c = 0; c < Clients; ++c) {
        FTcpClient *client = newClient(QStringLiteral("127.0.0.1"), server.port());
        connect(client, &FTcpClient::RecvCommand, &context, [&, client](FCommand reply) {
            ++seen.at(size_t(reply.GetVar(QStringLiteral("client")).toInt()))[reply.GetVar(QStringLiteral("seq")).toInt()];
            ++total;
            client->ReceivedCommand();
        });
        clients.push_back(client);
    }

    QElapsedTimer elapsed;
    elapsed.start();
    // All commands are handed over before the event loop runs again, so each client starts with a
    // queue of 200.
    for (int c = 0; c < Clients; ++c) {
        for (int seq = 0; seq < Commands; ++seq) {
            FrameCommand command(7, 0, 0);
            command.AddVar(QStringLiteral("client"), c);
            command.AddVar(QStringLiteral("seq"), seq);
            clients[size_t(c)]->SendCommand(command, true);
        }
    }
    // Needs more than the usual five seconds of QTRY_COMPARE to leave room on slow machines.
    QTRY_COMPARE_WITH_TIMEOUT(total, Clients * Commands, 30000);
    qInfo("%d replies to %d clients in %lld ms", total, Clients, elapsed.elapsed());
    QTRY_COMPARE(server.connectCount(), 0);

    QCOMPARE(total, Clients * Commands);
    for (const auto &replies : seen) {
        QCOMPARE(int(replies.size()), Commands);
        for (const auto &entry : replies)
            QCOMPARE(entry.second, 1);
    }
}

void TestCommandChannel::replySurvivesFailedConnects()
{
    const int port = zutest::FreePort();
    FTcpClient *client = newClient(QStringLiteral("127.0.0.1"), port);
    ReplyTags echoed(client);

    zutest::ZuTestWarningCapture warnings;
    client->SendCommand(tagged(7, "queued while down"), true);
    // The server may start only after a connection attempt has failed; otherwise the test could
    // pass without any retry.
    QTRY_VERIFY(warnings.contains(QStringLiteral("failed")));

    // Given a port, CommandTestServer tries that one alone, which is needed because the client
    // keeps to it. The command is not sent again: the client must have kept it and must reconnect
    // by itself.
    CommandTestServer server(echoDealer({7}), 1, port);
    QVERIFY(server.isRunning());
    QTRY_COMPARE(echoed.tags, QStringList{"queued while down"});
}

void TestCommandChannel::extraAcknowledgementsAreIgnored()
{
    CommandTestServer server(echoDealer({7}));
    QVERIFY(server.isRunning());
    FTcpClient *client = newClient(QStringLiteral("127.0.0.1"), server.port());
    // Two acknowledgements with no reply outstanding. If they were credited in advance, the client
    // could consider the next command finished and close before its reply came.
    client->ReceivedCommand();
    client->ReceivedCommand();

    ReplyTags echoed(client);
    client->SendCommand(tagged(7, "wanted"), true);
    QTRY_COMPARE(echoed.tags, QStringList{"wanted"});
}

void TestCommandChannel::unresolvableHostIsNotReplacedByLoopback()
{
    auto handled = std::make_shared<std::atomic<int>>(0);
    CommandTestServer server(countingDealer(3, handled));
    QVERIFY(server.isRunning());

    zutest::ZuTestWarningCapture warnings;
    // The report names the host as given, placeholders and all.
    const QString host = QStringLiteral("no-such-host%2.invalid");
    FTcpClient *client = newClient(host, server.port());
    client->SendCommand(tagged(3, "lost"), false);
    // The time a failing name lookup takes depends on the system's resolver, hence the longer
    // limit.
    QTRY_VERIFY_WITH_TIMEOUT(warnings.contains(QStringLiteral("cannot resolve")), 15000);
    // Both values go into a single arg call, which replaces the places in one pass. Chained calls
    // would put the port into the "%2" that is part of the host name.
    QVERIFY2(warnings.contains(QStringLiteral("connection to %1:%2 failed").arg(host, QString::number(server.port()))),
             qPrintable(warnings.matching(QStringLiteral("cannot resolve")).join(QLatin1Char('\n'))));
    // Both values below are 0 from the start, so a stray connection is given a moment to show up
    // first.
    QTest::qWait(100);
    QCOMPARE(handled->load(), 0);
    QCOMPARE(server.connectCount(), 0);
}

void TestCommandChannel::serverRegistry()
{
    FTcpServerMgr &manager = FTcpServerMgr::instance();
    const int port = zutest::FreePort();
    // -1 means that no server is registered on the port; 0, as below, means a server without
    // connections.
    QCOMPARE(manager.GetConnectCount(port), -1);

    auto first = echoDealer({1});
    // A server that starts takes over the dealer, so it is released from the unique_ptr.
    QVERIFY(manager.CreateServer(port, first.release(), 1));
    QCOMPARE(manager.GetConnectCount(port), 0);
    // Refused dealers stay the caller's (deleted here by their unique_ptr).
    auto second = echoDealer({1});
    QVERIFY(!manager.CreateServer(port, second.get(), 1));

    // Occupies a port outside the manager's knowledge, so that creation fails at binding and not
    // because of an existing entry. The failed attempt must leave no entry behind, hence -1 again.
    QTcpServer blocker;
    QVERIFY(blocker.listen(QHostAddress::Any, 0));
    auto third = echoDealer({1});
    QVERIFY(!manager.CreateServer(blocker.serverPort(), third.get(), 2));
    QCOMPARE(manager.GetConnectCount(blocker.serverPort()), -1);

    QVERIFY(manager.DestroyServer(port));
    QVERIFY(!manager.DestroyServer(port));
    QCOMPARE(manager.GetConnectCount(port), -1);
    // The port is free again.
    QVERIFY(manager.CreateServer(port, echoDealer({1}).release(), 1));
    QVERIFY(manager.DestroyServer(port));
}

// With two workers the loads go from 0/0 to 1/0, 1/1 and 2/1, a tie going back to the first
// worker, so the third peer joins the first one. When the first peer leaves, the loads are 1/1 and
// the next peer goes to that worker again; had its place not been freed, 2/1 would have sent it to
// the other.
void TestCommandChannel::connectionsGoToTheLeastBusyWorker()
{
    auto dealer = std::make_unique<FCommandDealer>();
    dealer->AddCommandDealers(new NamedEchoHandler(9, "where"));
    CommandTestServer server(std::move(dealer), 2);
    QVERIFY(server.isRunning());

    // Keeps the peers connected for the whole test, since a closed connection would change the
    // loads. RawPeer is a QObject and cannot be moved, so the vector holds pointers.
    std::vector<std::unique_ptr<RawPeer>> peers;
    const auto workerOfNewPeer = [&]() -> QString {
        peers.push_back(std::make_unique<RawPeer>(server.port()));
        RawPeer &peer = *peers.back();
        peer.send(tagged(9, "ping").ToByteArray());
        if (!QTest::qWaitFor([&] { return peer.replies.size() == 1; }, 5000))
            return QString();
        // Safe to take the first entry, as exactly one reply has arrived by now; a timeout returns
        // an empty text, which the checks below reject.
        return peer.tags(QStringLiteral("thread")).first();
    };
    const QString a = workerOfNewPeer();
    const QString b = workerOfNewPeer();
    const QString c = workerOfNewPeer();
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    QVERIFY(a != b);
    QCOMPARE(c, a);

    // A peer that leaves frees its place at once.
    peers.front()->socket.disconnectFromHost();
    // Waits until the server has noticed the departure, because the next peer is placed by the
    // current loads.
    QTRY_COMPARE(server.connectCount(), 2);
    QCOMPARE(workerOfNewPeer(), a);
}

void TestCommandChannel::handlersRunInRegistrationOrder()
{
    auto dealer = std::make_unique<FCommandDealer>();
    dealer->AddCommandDealers(new NamedEchoHandler(5, "first"));
    dealer->AddCommandDealers(new NamedEchoHandler(6, "other"));
    // Registered after a handler for another id, so the order is tested across a gap and both
    // handlers for 5 have to run.
    dealer->AddCommandDealers(new NamedEchoHandler(5, "second"));
    CommandTestServer server(std::move(dealer), 1);
    QVERIFY(server.isRunning());

    RawPeer peer(server.port());
    // No handler takes id 4. That command must be skipped without a reply, without closing the
    // connection and without holding up the one behind it in the same write.
    peer.send(tagged(4, "nobody").ToByteArray() + tagged(5, "both").ToByteArray());
    QTRY_COMPARE(peer.tags(QStringLiteral("by")), (QStringList{"first", "second"}));
    QCOMPARE(peer.tags(), (QStringList{"both", "both"}));
    QCOMPARE(peer.socket.state(), QAbstractSocket::ConnectedState);
}

void TestCommandChannel::idleConnectionsAreDropped()
{
    const int normalTick = FTcpDealerContainer::IdleTickInterval();
    FTcpDealerContainer::SetIdleTickInterval(40);
    // The interval is shared by the whole process, and a failing check leaves the function early,
    // so a scope guard puts the old value back in either case.
    const auto restore = qScopeGuard([normalTick] { FTcpDealerContainer::SetIdleTickInterval(normalTick); });

    CommandTestServer server(echoDealer({7}));
    QVERIFY(server.isRunning());
    RawPeer silent(server.port());
    RawPeer junk(server.port());     // sends bytes without a start marker: thrown away, no frame
    RawPeer damaged(server.port());  // sends frames that are dropped: frames all the same
    RawPeer active(server.port());
    QTRY_COMPARE(server.connectCount(), 4);

    QByteArray broken = tagged(7, "broken").ToByteArray();
    // The header takes 8 bytes, so byte 20 lies in the payload. One flipped bit leaves the markers
    // at both ends intact but spoils the contents.
    broken[20] = char(broken[20] ^ 0x40);
    const auto connected = [](const RawPeer &peer) { return peer.socket.state() == QAbstractSocket::ConnectedState; };
    QElapsedTimer elapsed;
    elapsed.start();
    // Runs until both peers that send no frame are gone, or 30 seconds have passed. A round takes
    // about 20 ms, half a tick, so the other two peers send frames often enough to stay connected.
    while ((connected(silent) || connected(junk)) && elapsed.elapsed() < 30000) {
        if (connected(junk))
            junk.send("no marker here, only noise ");
        damaged.send(broken);
        active.send(tagged(7, "alive").ToByteArray());
        QTest::qWait(20);
    }
    QVERIFY(!connected(silent));
    QVERIFY2(!connected(junk), "junk kept the connection alive");
    // The drop must not come too early either: not before five ticks of 40 ms, which is 200 ms.
    QVERIFY(elapsed.elapsed() >= 5 * 40);
    QVERIFY(connected(damaged));
    QVERIFY(connected(active));
    // Of the four peers, damaged and active remain.
    QTRY_COMPARE(server.connectCount(), 2);
}

// A command too large for a frame is refused to whoever sends it: nothing goes out.
void TestCommandChannel::oversizedCommandIsRefused()
{
    auto refused = std::make_shared<std::atomic<int>>(0);
    auto dealer = std::make_unique<FCommandDealer>();
    dealer->AddCommandDealers(new OversizedReplyHandler(8, refused));
    CommandTestServer server(std::move(dealer), 1);
    QVERIFY(server.isRunning());
    FTcpClient *client = newClient(QStringLiteral("127.0.0.1"), server.port());
    ReplyTags replies(client);

    FrameCommand big = tagged(8, "big");
    big.AddVar(QStringLiteral("payload"), QByteArray(FCommand::MaxFrameSize, 'x'));
    // Has to be announced before the call that warns. QtTest fails the test if the message does
    // not come, so this also checks that the warning is given.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not sent"));
    QVERIFY(!client->SendCommand(big, true));

    // The server's handler is refused its oversized reply in the same way, and says so.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not sent"));
    QVERIFY(client->SendCommand(tagged(8, "small"), true));
    QTRY_COMPARE(replies.tags, QStringList{"small"});
    QCOMPARE(refused->load(), 1);
    // The refused command must not count as awaiting a reply; if it did, the connection would stay
    // open after the one reply that came.
    QTRY_COMPARE(server.connectCount(), 0);
}

// The library registers the command type itself: a received command reaches a slot of another
// thread, connected by name, and a slot connected queued in the client's own thread, whole.
void TestCommandChannel::commandsAreDeliveredQueued()
{
    // The test itself does not register the type, so finding it here shows that the library did.
    QVERIFY(QMetaType::type("FCommand") != QMetaType::UnknownType);
    const FCommand blank;
    QCOMPARE(int(blank.GetCommandID()), 0);
    QCOMPARE(int(blank.GetRightCode()), 0);
    QCOMPARE(int(blank.GetCommandState()), 0);
    QVERIFY(blank.GetVars().isEmpty());

    CommandTestServer server(echoDealer({5}));
    QVERIFY(server.isRunning());
    FTcpClient *client = newClient(QStringLiteral("127.0.0.1"), server.port());

    QThread sinkThread;
    CommandSink sink;
    // Sink and client now live in different threads, so the connection made by name is queued and
    // Qt must copy the argument by its registered type.
    sink.moveToThread(&sinkThread);
    sinkThread.start();
    zutest::ZuTestWarningCapture warnings;
    // Qt looks up the argument type by name when it queues the call. For an unregistered type it
    // would drop the call with a "Cannot queue" warning, which is what the capture is searched for
    // below.
    QVERIFY(connect(client, SIGNAL(RecvCommand(FCommand)), &sink, SLOT(take(FCommand))));
    QList<FCommand> queued;
    connect(client, &FTcpClient::RecvCommand, this, [&](FCommand command) {
        queued << command;
        client->ReceivedCommand();
    }, Qt::QueuedConnection);

    // The three header values differ from one another and from the default of 0, so a swapped or
    // lost field would be noticed.
    FrameCommand command(5, 9, 3);
    command.AddVar(QStringLiteral("商品"), QStringLiteral("ほん").toUtf8());
    QVERIFY(client->SendCommand(command, true));
    QTRY_COMPARE(queued.size(), 1);
    QTRY_COMPARE(sink.taken().size(), 1);
    for (const FCommand &got : {queued.first(), sink.taken().first()}) {
        QCOMPARE(int(got.GetCommandID()), 5);
        QCOMPARE(int(got.GetRightCode()), 9);
        QCOMPARE(int(got.GetCommandState()), 3);
        QCOMPARE(got.GetVars(), command.GetVars());
    }
    QVERIFY(sink.allInOwnThread());
    QVERIFY2(!warnings.contains(QStringLiteral("Cannot queue")), qPrintable(warnings.warnings().join('\n')));

    // No further call may be queued to the sink, and its thread must have finished, before both
    // locals are destroyed; destroying a running QThread aborts the program.
    QObject::disconnect(client, nullptr, &sink, nullptr);
    sinkThread.quit();
    sinkThread.wait();
    QTRY_COMPARE(server.connectCount(), 0);
}

QTEST_MAIN(TestCommandChannel)
#include "tst_commandchannel.moc"
