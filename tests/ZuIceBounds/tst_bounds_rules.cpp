// Who goes when a bounded server is short of room, decided by its connection registry alone: the
// connections are counted as Ice would show them to the registry (an information object each, the
// bytes Ice reads, what it hands over and answers), with no server and no socket.
#include "ZuAcceptPause.h"
#include "ZuBoundedConnection.h"
#include "ZuBoundedLogger.h"
#include "ZuBoundsDispatcher.h"
#include "ZuConnectionCaps.h"
#include "ZuConnectionRegistry.h"
#include "ZuCutLog.h"
#include "ZuMessageClaims.h"
#include "ZuOwnSockets.h"
#include "ZuServerBounds.h"

#include <Ice/Ice.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace zuicebounds;

namespace {

// How the line on a charge refused ends when those cut before held the way out.
const QLatin1String WayOutFull(", or could not go yet: those cut before still held the way out");

IceUtil::Time Now()
{
    return IceUtil::Time::now(IceUtil::Time::Monotonic);
}

// Waits until the clock has moved on, so that what moves next moved after what moved before.
bool AMomentLater()
{
    const IceUtil::Time before = Now();
    return QTest::qWaitFor([&] { return Now() - before >= IceUtil::Time::milliSeconds(2); }, 10000);
}

// Keeps what is written to it, each entry as "<kind>: <text>".
class KeptLog : public Ice::Logger
{
public:
    void print(const std::string &message) override { keep("print", message); }
    void trace(const std::string &category, const std::string &message) override
    {
        keep("trace " + category, message);
    }
    void warning(const std::string &message) override { keep("warning", message); }
    void error(const std::string &message) override { keep("error", message); }
    std::string getPrefix() override { return std::string(); }
    Ice::LoggerPtr cloneWithPrefix(const std::string &) override { return this; }

    std::vector<std::string> entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }

private:
    void keep(const std::string &kind, const std::string &message)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(kind + ": " + message);
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};
typedef IceInternal::Handle<KeptLog> KeptLogPtr;

// Charges an answer of bytes made for connection and has it queued, as Ice's dispatch observer
// does; false when it is refused, and why.
bool Answer(const ZuBoundedConnectionPtr &connection, std::int64_t bytes, std::string *why = nullptr)
{
    std::int64_t answer = -1;
    std::string refusal;
    bool passed = false;
    const bool admitted = connection->answered(bytes, &answer, &refusal, &passed);
    if (admitted)
        connection->queued(answer);
    if (why)
        *why = refusal;
    return admitted;
}

// An incoming connection as Ice's dispatcher sees it: known by its information object, and closed
// already for anything else asked of it.
class ShownConnection : public Ice::Connection
{
public:
    explicit ShownConnection(const Ice::ConnectionInfoPtr &info)
        : m_info(info)
    {
    }

    Ice::ConnectionInfoPtr getInfo() const override { return m_info; }
    void close(Ice::ConnectionClose) ICE_NOEXCEPT override {}
    void setCloseCallback(const Ice::CloseCallbackPtr &) override {}
    void setHeartbeatCallback(const Ice::HeartbeatCallbackPtr &) override {}
    Ice::ObjectPrx createProxy(const Ice::Identity &) const override { closed(); }
    void setAdapter(const Ice::ObjectAdapterPtr &) override { closed(); }
    Ice::ObjectAdapterPtr getAdapter() const ICE_NOEXCEPT override { return nullptr; }
    Ice::EndpointPtr getEndpoint() const ICE_NOEXCEPT override { return nullptr; }
    void flushBatchRequests(Ice::CompressBatch) override { closed(); }
    Ice::AsyncResultPtr begin_flushBatchRequests(Ice::CompressBatch) override { closed(); }
    Ice::AsyncResultPtr begin_flushBatchRequests(Ice::CompressBatch, const Ice::CallbackPtr &,
                                                 const Ice::LocalObjectPtr &) override
    {
        closed();
    }
    Ice::AsyncResultPtr begin_flushBatchRequests(Ice::CompressBatch,
                                                 const Ice::Callback_Connection_flushBatchRequestsPtr &,
                                                 const Ice::LocalObjectPtr &) override
    {
        closed();
    }
    void end_flushBatchRequests(const Ice::AsyncResultPtr &) override { closed(); }
    void heartbeat() override { closed(); }
    Ice::AsyncResultPtr begin_heartbeat() override { closed(); }
    Ice::AsyncResultPtr begin_heartbeat(const Ice::CallbackPtr &, const Ice::LocalObjectPtr &) override { closed(); }
    Ice::AsyncResultPtr begin_heartbeat(const Ice::Callback_Connection_heartbeatPtr &,
                                        const Ice::LocalObjectPtr &) override
    {
        closed();
    }
    void end_heartbeat(const Ice::AsyncResultPtr &) override { closed(); }
    void setACM(const IceUtil::Optional<Ice::Int> &, const IceUtil::Optional<Ice::ACMClose> &,
                const IceUtil::Optional<Ice::ACMHeartbeat> &) override
    {
    }
    Ice::ACM getACM() ICE_NOEXCEPT override { return Ice::ACM(); }
    std::string type() const ICE_NOEXCEPT override { return "tcp"; }
    Ice::Int timeout() const ICE_NOEXCEPT override { return -1; }
    std::string toString() const ICE_NOEXCEPT override { return "shown"; }
    void setBufferSize(Ice::Int, Ice::Int) override {}
    void throwException() const override { closed(); }

private:
    [[noreturn]] static void closed() { throw Ice::ConnectionManuallyClosedException(__FILE__, __LINE__); }

    const Ice::ConnectionInfoPtr m_info;
};

// A request whose servant answers with bytes, charged as Ice's dispatch observer charges it; the
// peer takes the answer at once once it is admitted.
class AnsweringCall : public Ice::DispatcherCall
{
public:
    AnsweringCall(const ZuBoundedConnectionPtr &connection, std::int64_t bytes)
        : m_connection(connection)
        , m_bytes(bytes)
    {
    }

    void run() override
    {
        admitted = Answer(m_connection, m_bytes, &refusal);
        if (admitted)
            m_connection->sentBytes(static_cast<Ice::Int>(m_bytes));
        ran = true;
    }

    std::atomic<bool> ran{false};
    bool admitted = false;
    std::string refusal;

private:
    const ZuBoundedConnectionPtr m_connection;
    const std::int64_t m_bytes;
};
typedef IceUtil::Handle<AnsweringCall> AnsweringCallPtr;

// A thread joined when it goes, however the test ends.
class JoinedThread
{
public:
    template<typename Work>
    explicit JoinedThread(Work work)
        : m_thread(work)
    {
    }
    ~JoinedThread() { join(); }
    JoinedThread(const JoinedThread &) = delete;
    JoinedThread &operator=(const JoinedThread &) = delete;
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

// The child side of freedMemoryServesTheNextThread: this program again, with TurnsVariable set to
// a number of threads.
const char *const TurnsVariable = "ZU_BOUNDS_HEAP_TURNS";
const int TurnBlocks = 320;
const std::size_t TurnBlockBytes = 100 * 1024;

// The process's resident set in bytes.
long long Resident()
{
    long long size = 0;
    long long resident = 0;
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%lld %lld", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Makes a server's bounds (and lets them go again), then has threads, all alive to the end, take
// turns as Ice's threads take a crowd's messages: each holds 32 MiB in blocks of 100 KiB, keeps a
// few bytes (what a connection keeps between messages), and frees the rest before the next one's
// turn. Prints how much the process grew, in bytes.
int TakeTurns(int threads)
{
    {
        Ice::InitializationData data;
        data.properties = Ice::createProperties();
        ZuServerBounds::install(data);
    }
    const long long before = Resident();
    std::mutex mutex;
    std::condition_variable turned;
    int turn = 0;
    std::vector<void *> kept(std::size_t(threads), nullptr);
    {
        std::vector<std::unique_ptr<JoinedThread>> takers;
        for (int taker = 0; taker < threads; ++taker) {
            takers.push_back(std::make_unique<JoinedThread>([&, taker] {
                std::unique_lock<std::mutex> lock(mutex);
                turned.wait(lock, [&] { return turn == taker; });
                std::vector<void *> blocks;
                blocks.reserve(TurnBlocks);
                for (int block = 0; block < TurnBlocks; ++block) {
                    blocks.push_back(std::malloc(TurnBlockBytes));
                    std::memset(blocks.back(), taker + 1, TurnBlockBytes);
                }
                kept[std::size_t(taker)] = std::malloc(64);
                for (void *block : blocks)
                    std::free(block);
                ++turn;
                turned.notify_all();
                // A thread that ended would hand its heap to the next one made.
                turned.wait(lock, [&] { return turn == threads; });
            }));
        }
    }
    std::printf("%lld\n", Resident() - before);
    for (void *bytes : kept)
        std::free(bytes);
    return 0;
}

} // namespace

class TestBoundsRules : public QObject
{
    Q_OBJECT

private slots:
    void servedConnectionNeverMakesRoomForAStranger();
    void readerCutForHoldingTheMostLeavesItsAddressAlone_data();
    void readerCutForHoldingTheMostLeavesItsAddressAlone();
    void answerAtWorkWaitsForRoomOnItsWayOut_data();
    void answerAtWorkWaitsForRoomOnItsWayOut();
    void cutOnlyWhereItMakesTheRoom_data();
    void cutOnlyWhereItMakesTheRoom();
    void answerFindsTheOverdraftMessagesLeave();
    void strangerStandingStillGoesForANewcomer_data();
    void strangerStandingStillGoesForANewcomer();
    void unprovenMessageTakesATrickledOnesPlace_data();
    void unprovenMessageTakesATrickledOnesPlace();
    void messageWholeInItsSocket_data();
    void messageWholeInItsSocket();
    void messageAtWorkTakesTheRoomTheWayOutLeaves();
    void closingConnectionsMakeNoRoom();
    void answerWhileClosingIsCharged_data();
    void answerWhileClosingIsCharged();
    void closeHeldUpByItsPeerIsCut_data();
    void closeHeldUpByItsPeerIsCut();
    void connectionLivesItsLifetimeAtMost_data();
    void connectionLivesItsLifetimeAtMost();
    void answersUntakenEndTheWork_data();
    void answersUntakenEndTheWork();
    void waiterKeepsItsPlaceBetweenTries();
    void callAtWorkWaitsForAPlace_data();
    void callAtWorkWaitsForAPlace();
    void refusedAddressesLeaveNothingBehind();
    void servedConnectionGivesItsPlaceOnlyBetweenCalls_data();
    void servedConnectionGivesItsPlaceOnlyBetweenCalls();
    void newcomerTakesThePlaceOfTheLeastBusy_data();
    void newcomerTakesThePlaceOfTheLeastBusy();
    void crowdingNewcomerWaitsForMostOfTheWayOut_data();
    void crowdingNewcomerWaitsForMostOfTheWayOut();
    void newConnectionsWaitWhileDescriptorsRunShort();
    void capsLeaveTheServerItsDescriptors_data();
    void capsLeaveTheServerItsDescriptors();
    void cutLeavesAnotherSocketOnTheNumberAlone();
    void smallRequestBesideARunningCallIsCovered_data();
    void smallRequestBesideARunningCallIsCovered();
    void cutLogNamesWhoseConnectionsWent_data();
    void cutLogNamesWhoseConnectionsWent();
    void peersFloodNoLog_data();
    void peersFloodNoLog();
    void headersAreReadForWhatTheyClaim_data();
    void headersAreReadForWhatTheyClaim();
    void freedMemoryServesTheNextThread();

private:
    // SmallBudget(4) with sizes small enough for a message larger than the overdraft to fit whole
    // in a socket's buffers: the served may hold 384 KiB (three tricklers' messages), and 64 KiB
    // of the overdraft with a message, 128 KiB with an answer, and have 256 KiB on their way out
    // (two tricklers).
    static ZuBoundsSettings TinyBudget();
    // A server that may hold 4 MiB (1 MiB of overdraft), 2 MiB of served connections on their way
    // out; an answer that finds no room waits for it as long as a test takes.
    static ZuBoundsSettings SmallBudget(int dispatchThreads);
    static Ice::TCPConnectionInfoPtr Info(const std::string &address, int port);
    static ZuBoundedConnectionPtr Connect(ZuConnectionRegistry &registry, const std::string &address, int port);
    // A connection served one request, answered with bytes unless 0 (null when the answer was
    // refused).
    static ZuBoundedConnectionPtr Served(ZuConnectionRegistry &registry, const std::string &address, int port,
                                         std::int64_t bytes);
    // Served connections from 127.0.1.1 on, each trickling a message charged the largest (the
    // header is not seen here), the first cut of them already cut; each slow to let go of its
    // message by the time they are returned. Empty when one was refused or never slow.
    static std::vector<ZuBoundedConnectionPtr> Tricklers(ZuConnectionRegistry &registry, int count, int cut);
};

ZuBoundsSettings TestBoundsRules::SmallBudget(int dispatchThreads)
{
    const std::int64_t mib = std::int64_t(1) << 20;
    ZuBoundsSettings settings;
    settings.messageBytes = mib;
    settings.serverBytes = 4 * mib;
    settings.strangerBytes = 2 * mib;
    settings.strangerRoomBytes = mib;
    settings.overdraftBytes = mib;
    settings.workRoomBytes = mib;
    // Half of it for the served: 2 MiB.
    settings.cuttingBytes = 4 * mib;
    settings.connections = 64;
    settings.connectionsPerAddress = 16;
    settings.dispatchThreads = dispatchThreads;
    // An answer waiting for room has it once the test makes it, however loaded the machine.
    settings.roomWaitMs = 120000;
    return settings;
}

ZuBoundsSettings TestBoundsRules::TinyBudget()
{
    const std::int64_t kib = 1024;
    ZuBoundsSettings settings = SmallBudget(4);
    settings.messageBytes = 128 * kib;
    settings.serverBytes = 512 * kib;
    settings.strangerBytes = 256 * kib;
    settings.strangerRoomBytes = 128 * kib;
    settings.overdraftBytes = 128 * kib;
    settings.workRoomBytes = 128 * kib;
    settings.cuttingBytes = 512 * kib;
    return settings;
}

Ice::TCPConnectionInfoPtr TestBoundsRules::Info(const std::string &address, int port)
{
    const Ice::TCPConnectionInfoPtr info = new Ice::TCPConnectionInfo();
    info->incoming = true;
    info->adapterName = "Bounded";
    info->localAddress = "127.0.0.1";
    info->localPort = 4061;
    info->remoteAddress = address;
    info->remotePort = port;
    return info;
}

ZuBoundedConnectionPtr TestBoundsRules::Connect(ZuConnectionRegistry &registry, const std::string &address, int port)
{
    return registry.accepted(Info(address, port));
}

ZuBoundedConnectionPtr TestBoundsRules::Served(ZuConnectionRegistry &registry, const std::string &address, int port,
                                                std::int64_t bytes)
{
    const ZuBoundedConnectionPtr connection = Connect(registry, address, port);
    if (!connection)
        return connection;
    connection->receivedBytes(100);
    bool firstTime = false;
    connection->finished(connection->handedOver(nullptr, connection->readMark(), false, &firstTime), false);
    if (bytes == 0 || Answer(connection, bytes))
        return connection;
    return nullptr;
}

std::vector<ZuBoundedConnectionPtr> TestBoundsRules::Tricklers(ZuConnectionRegistry &registry, int count, int cut)
{
    std::vector<ZuBoundedConnectionPtr> tricklers;
    for (int index = 0; index < count; ++index) {
        // One after another on the clock too: the first has waited longest, however fast they came.
        const IceUtil::Time before = Now();
        while (Now() == before)
            std::this_thread::yield();
        const ZuBoundedConnectionPtr trickler =
            Served(registry, "127.0.1." + std::to_string(index + 1), 50001 + index, 0);
        if (!trickler)
            return {};
        trickler->receivedBytes(14);
        if (index < cut && !trickler->markCutting(true))
            return {};
        tricklers.push_back(trickler);
    }
    for (const ZuBoundedConnectionPtr &trickler : tricklers) {
        if (!QTest::qWaitFor(
                [&] { return trickler->standing(Now()).lettingGo > 2 * ZuBoundedConnection::SlowSeconds; }, 20000))
            return {};
    }
    return tricklers;
}

void TestBoundsRules::answerAtWorkWaitsForRoomOnItsWayOut_data()
{
    QTest::addColumn<bool>("roomComesBack");
    QTest::addColumn<int>("dispatchThreads");
    // How the line that says why the connection was closed ends, when it is.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("the one on its way out goes") << true << 4 << QString();
    // The wait is bounded: the answer is refused at its end, as it was at once before.
    QTest::newRow("nothing comes back") << false << 4
                                        << "those cut before still held the way out: it waited 2 s for room and "
                                           "none came";
    // The last dispatch thread never waits: it is left to Ice, which frees what those cut hold.
    QTest::newRow("one dispatch thread") << true << 1
                                         << "those cut before still held the way out: every thread that may wait "
                                            "for room was waiting";
}

// A served reader at work whose answer finds the budget full (a slow reader holds it, its
// overdraft too) while one cut for room still holds all that may be on its way out, so that the
// slow one cannot go yet: its answer waits until Ice is done with the one cut, then the slow one
// goes for it. Refused at once, the reader lost its connection and its peer the request it had
// sent: four honest transfers beside a crowd that asks for answers and does not read failed so.
void TestBoundsRules::answerAtWorkWaitsForRoomOnItsWayOut()
{
    QFETCH(bool, roomComesBack);
    QFETCH(int, dispatchThreads);
    QFETCH(QString, refusal);
    const std::int64_t mib = std::int64_t(1) << 20;
    ZuBoundsSettings settings = SmallBudget(dispatchThreads);
    if (!roomComesBack)
        settings.roomWaitMs = ZuBoundsSettings::DefaultRoomWaitMs;
    const auto registry = std::make_shared<ZuConnectionRegistry>(settings);

    // A reader that stops taking its answers, holding 1.5 MiB, and one holding 1 MiB that is cut
    // for room and not yet closed by Ice.
    const ZuBoundedConnectionPtr slow = Served(*registry, "127.0.1.1", 50001, 3 * mib / 2);
    const ZuBoundedConnectionPtr cut = Served(*registry, "127.0.1.2", 50002, mib);
    QVERIFY(slow && cut);
    QVERIFY(QTest::qWaitFor([&] { return !slow->standing(Now()).working(); }, 10000));
    QVERIFY(cut->markCutting(true));
    // Not at work, it waits for nothing, and the line says why it is not.
    std::string slowWhy;
    QVERIFY(!Answer(slow, mib / 2, &slowWhy));
    QVERIFY2(QString::fromStdString(slowWhy).endsWith(
                 QLatin1String(": its peer had taken none of its answers for 500 ms or more")),
             slowWhy.c_str());
    QCOMPARE(registry->waitingForRoom(), 0);

    // Owing no answer, it is at work however long the test takes.
    const ZuBoundedConnectionPtr reader = Served(*registry, "127.0.0.1", 50003, 0);
    QVERIFY(reader);
    QVERIFY(reader->standing(Now()).working());
    std::atomic<bool> done{false};
    bool answered = false;
    std::string why;
    std::thread replying([&] {
        std::int64_t answer = -1;
        bool passed = false;
        answered = reader->answered(27 * mib / 10, &answer, &why, &passed);
        done = true;
    });
    QVERIFY(QTest::qWaitFor([&] { return done || registry->waitingForRoom() > 0; }, 10000));
    if (dispatchThreads < 2) {
        const bool refusedAtOnce = done;
        replying.join();
        QVERIFY2(refusedAtOnce, "it waited");
        QVERIFY(!answered);
        QVERIFY2(QString::fromStdString(why).endsWith(refusal), why.c_str());
        QVERIFY(!slow->cutting());
        return;
    }
    if (done) {
        replying.join();
        QFAIL(qPrintable(QStringLiteral("refused at once: %1").arg(QString::fromStdString(why))));
    }
    if (roomComesBack)
        cut->detach();
    const bool ended = QTest::qWaitFor([&] { return done.load(); }, 10000);
    replying.join();
    QVERIFY(ended);
    QCOMPARE(answered, roomComesBack);
    QCOMPARE(slow->cutting(), roomComesBack);
    QCOMPARE(registry->waitingForRoom(), 0);
    if (!answered)
        QVERIFY2(QString::fromStdString(why).endsWith(refusal), why.c_str());
}

void TestBoundsRules::cutOnlyWhereItMakesTheRoom_data()
{
    QTest::addColumn<QList<int>>("slowKiB");
    QTest::addColumn<int>("onItsWayKiB");
    QTest::addColumn<int>("answerKiB");
    QTest::addColumn<QList<bool>>("cut");
    // The one that has waited longest holds too little to make the room: the other makes it alone.
    QTest::newRow("a larger one makes the room alone") << QList<int>{64, 1536} << 0 << 2048
                                                        << QList<bool>{false, true};
    // The larger one cannot go while one cut before holds the way out: cutting the small one
    // would make no room, and the answer takes the overdraft.
    QTest::newRow("the larger one cannot go yet") << QList<int>{64, 1536} << 1024 << 2048 << QList<bool>{false, false};
    // Three of them make the room together; the fourth is not needed.
    QTest::newRow("small ones make it together") << QList<int>{300, 300, 300, 300} << 0 << 2590
                                                  << QList<bool>{true, true, true, false};
}

// A served reader at work whose answer finds the budget full of slow readers (their answers stood
// still): a connection goes for the room only where its going makes it, with the others cut beside
// it. One holding a few answers freed nothing that mattered and cost its peer the connection: a
// client's transfers beside a crowd of slow readers were cut so, as the slowest to let go while
// holding under 1 MiB, when those holding more could not go yet.
void TestBoundsRules::cutOnlyWhereItMakesTheRoom()
{
    QFETCH(QList<int>, slowKiB);
    QFETCH(int, onItsWayKiB);
    QFETCH(int, answerKiB);
    QFETCH(QList<bool>, cut);
    const std::int64_t kib = 1024;
    const auto registry = std::make_shared<ZuConnectionRegistry>(SmallBudget(4));

    ZuBoundedConnectionPtr onItsWay;
    if (onItsWayKiB > 0) {
        onItsWay = Served(*registry, "127.0.2.1", 50001, onItsWayKiB * kib);
        QVERIFY(onItsWay && onItsWay->markCutting(true));
    }
    // Each waits longer than the next, none of their answers taken.
    std::vector<ZuBoundedConnectionPtr> slow;
    for (int index = 0; index < slowKiB.size(); ++index) {
        slow.push_back(Served(*registry, "127.0.1." + std::to_string(index + 1), 50010 + index,
                              slowKiB.at(index) * kib));
        QVERIFY(slow.back());
        QVERIFY(QTest::qWaitFor([&] { return !slow.back()->standing(Now()).working(); }, 10000));
    }

    const ZuBoundedConnectionPtr reader = Served(*registry, "127.0.0.1", 50100, 0);
    QVERIFY(reader && reader->standing(Now()).working());
    std::string why;
    QVERIFY2(Answer(reader, answerKiB * kib, &why), why.c_str());
    for (int index = 0; index < int(slow.size()); ++index)
        QVERIFY2(slow.at(std::size_t(index))->cutting() == cut.at(index), qPrintable(QString::number(index)));
}

void TestBoundsRules::strangerStandingStillGoesForANewcomer_data()
{
    // Where a third newcomer comes from, once the first stranger went for the second.
    QTest::addColumn<bool>("churning");
    QTest::newRow("then one from the address whose stranger went") << true;
    QTest::newRow("then one from another address") << false;
}

// Peers at work send large messages as fast as they may, each taking its few answers: their
// messages fill the budget and may pass it by half the overdraft, no more. The other half is there
// for answers: an honest caller's answer of a few bytes is taken. With all of the overdraft theirs,
// it found no room, and no thread left to wait for some (a crowd sending pings of almost 1 MiB to
// the farm server's echo port cost an honest ping its answer so, one run in five).
void TestBoundsRules::answerFindsTheOverdraftMessagesLeave()
{
    // One dispatch thread: an answer that finds no room is refused at once.
    const ZuBoundsSettings settings = SmallBudget(1);
    const auto registry = std::make_shared<ZuConnectionRegistry>(settings);
    // Each message charged the largest (the header is not seen here), at once: each sender is at
    // work. Three fit the budget beside the strangers' room; a fourth would take all the overdraft.
    std::vector<ZuBoundedConnectionPtr> senders;
    int refused = 0;
    for (int index = 0; index < 4; ++index) {
        senders.push_back(Served(*registry, "127.0.1." + std::to_string(index + 1), 50001 + index, 0));
        QVERIFY(senders.back());
        try {
            senders.back()->receivedBytes(14);
        } catch (const Ice::MemoryLimitException &) {
            ++refused;
        }
    }
    QCOMPARE(refused, 1);

    const ZuBoundedConnectionPtr caller = Served(*registry, "127.0.0.1", 50100, 0);
    QVERIFY(caller && caller->standing(Now()).working());
    std::string why;
    QVERIFY2(Answer(caller, 64, &why), why.c_str());
}

// A stranger whose message stands still goes for a newcomer's when the strangers' share is full
// and its going makes the room: the newcomer's message is taken. Its going marks its address: a
// newcomer from there cuts strangers only while those on their way out hold a quarter of what may
// be, others while they hold half, so that a peer opening connections again as fast as they go
// keeps the other quarter free for the honest strangers beside it.
void TestBoundsRules::strangerStandingStillGoesForANewcomer()
{
    QFETCH(bool, churning);
    ZuBoundsSettings settings = SmallBudget(4);
    settings.strangerBytes = 3 * settings.messageBytes / 2;
    // A quarter: one message's worth on its way out, and a little more; half: two and more.
    settings.cuttingBytes = 5 * settings.messageBytes;
    const auto registry = std::make_shared<ZuConnectionRegistry>(settings);
    // Each charged the largest message (the header is not seen here): one at a time.
    const ZuBoundedConnectionPtr first = Connect(*registry, "127.0.1.1", 50001);
    QVERIFY(first);
    first->receivedBytes(14);
    const ZuBoundedConnectionPtr second = Connect(*registry, "127.0.1.2", 50002);
    QVERIFY(second);
    QVERIFY(QTest::qWaitFor([&] { return first->standing(Now()).lettingGo > 0.01; }, 10000));
    second->receivedBytes(14);
    QVERIFY(!second->cutting());
    QVERIFY(first->cutting());

    const ZuBoundedConnectionPtr third = Connect(*registry, churning ? "127.0.1.1" : "127.0.1.3", 50003);
    QVERIFY(third);
    QVERIFY(QTest::qWaitFor([&] { return second->standing(Now()).lettingGo > 0.01; }, 10000));
    if (churning) {
        std::string why;
        try {
            third->receivedBytes(14);
        } catch (const Ice::MemoryLimitException &e) {
            why = e.reason;
        }
        QVERIFY2(QString::fromStdString(why).endsWith(WayOutFull), why.c_str());
        QVERIFY(!second->cutting());
    } else {
        third->receivedBytes(14);
        QVERIFY(second->cutting());
    }
}

void TestBoundsRules::unprovenMessageTakesATrickledOnesPlace_data()
{
    QTest::addColumn<bool>("suspect");
    QTest::newRow("an upload behind an address whose tricklers went") << false;
    // One from an address whose readers went holding answers makes room for nobody.
    QTest::newRow("from an address whose readers went") << true;
}

// Two served connections trickle a large message each, the budget full with them. A served
// connection not at work (its messages unproven, as behind an address whose tricklers were cut)
// sends a message of its own: one of the tricklers, slower still, goes for it, and its message
// is taken, as an upload's first block behind such an address is.
void TestBoundsRules::unprovenMessageTakesATrickledOnesPlace()
{
    QFETCH(bool, suspect);
    const auto registry = std::make_shared<ZuConnectionRegistry>(SmallBudget(4));
    const std::vector<ZuBoundedConnectionPtr> tricklers = Tricklers(*registry, 2, 0);
    QVERIFY(!tricklers.empty());

    const ZuBoundedConnectionPtr uploader = Served(*registry, "127.0.0.1", 50100, 0);
    QVERIFY(uploader);
    uploader->setMessagesUnproven();
    if (suspect)
        uploader->setSuspect();
    bool refused = false;
    try {
        uploader->receivedBytes(14);
    } catch (const Ice::MemoryLimitException &) {
        refused = true;
    }
    QCOMPARE(refused, suspect);
    const int cut = int(std::count_if(tricklers.begin(), tricklers.end(),
                                      [](const ZuBoundedConnectionPtr &trickler) { return trickler->cutting(); }));
    QCOMPARE(cut, suspect ? 0 : 1);
}

void TestBoundsRules::answerWhileClosingIsCharged_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("slowHolderKiB");
    QTest::addColumn<int>("answerKiB");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("chargedKiB");
    const int closing = int(Ice::Instrumentation::ConnectionStateClosing);
    const int closed = int(Ice::Instrumentation::ConnectionStateClosed);
    QTest::newRow("closing, with room") << closing << 0 << 1024 << true << 1024;
    // More than the server may hold, its overdraft too: the connection is closed at once instead.
    QTest::newRow("closing, past what the server may hold") << closing << 0 << 4608 << false << 0;
    // On its way out, it is at work no more: a reader that stopped taking its answers keeps its
    // place, and the room left for those at work stays theirs.
    QTest::newRow("closing, a stalled reader holds the room") << closing << 2560 << 1024 << false << 0;
    // Ice drops an answer made once the socket is closed: it holds nothing.
    QTest::newRow("closed") << closed << 0 << 4608 << true << 0;
}

// A connection Ice closes gracefully (the server stopping, its adapter going) still gets the answers
// of its calls under way, and of those waiting for a place: Ice sends them before its close
// message, and holds them until its peer takes them or the close times out. Taken uncharged, a
// crowd that asks and does not read made the stopping server hold whatever those calls answered.
void TestBoundsRules::answerWhileClosingIsCharged()
{
    QFETCH(int, state);
    QFETCH(int, slowHolderKiB);
    QFETCH(int, answerKiB);
    QFETCH(bool, answered);
    QFETCH(int, chargedKiB);
    const auto registry = std::make_shared<ZuConnectionRegistry>(SmallBudget(4));
    ZuBoundedConnectionPtr slow;
    if (slowHolderKiB > 0) {
        slow = Served(*registry, "127.0.1.1", 50002, std::int64_t(slowHolderKiB) << 10);
        QVERIFY(slow);
        QVERIFY(QTest::qWaitFor([&] { return !slow->standing(Now()).working(); }, 10000));
    }
    const ZuBoundedConnectionPtr reader = Served(*registry, "127.0.0.1", 50001, 0);
    QVERIFY(reader);
    reader->stateChanged(Ice::Instrumentation::ConnectionState(state));
    std::string why;
    QCOMPARE(Answer(reader, std::int64_t(answerKiB) << 10, &why), answered);
    QVERIFY2(answered || !why.empty(), "refused without saying why");
    const std::int64_t charged = std::int64_t(chargedKiB) << 10;
    QVERIFY2(reader->held() >= charged && reader->held() < charged + (64 << 10),
             qPrintable(QStringLiteral("it holds %1 bytes").arg(reader->held())));
    QVERIFY(!slow || !slow->cutting());
}

void TestBoundsRules::closeHeldUpByItsPeerIsCut_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("taken");
    // 0: nothing of it under way; 1: a call of it runs; 2: its servant answers a request later;
    // 3: its peer's heartbeats are handed over all the while; 4: its servant answers a request
    // later, past ClosingMs into the close.
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<bool>("cut");
    const int open = -1;
    const int closing = int(Ice::Instrumentation::ConnectionStateClosing);
    const int closed = int(Ice::Instrumentation::ConnectionStateClosed);
    const int past = ZuBoundedConnection::ClosingMs + 500;
    QTest::newRow("closing, its answers waiting") << closing << false << 0 << past << true;
    QTest::newRow("closing a moment, its answers waiting") << closing << false << 0 << 0 << false;
    // Its close message has left; its peer keeps sending instead of closing its end.
    QTest::newRow("closing, its answers taken") << closing << true << 0 << past << true;
    QTest::newRow("closing a moment, its answers taken") << closing << true << 0 << 0 << false;
    // Ice waits for the server's own calls before it closes: the peer holds nothing up.
    QTest::newRow("closing, a call of it running") << closing << true << 1 << past << false;
    // Its servant answers later (a hello waiting out its delay): Ice waits for the answer too.
    QTest::newRow("closing, an answer of it to come") << closing << false << 2 << past << false;
    // Its peer is given ClosingMs from that answer on, not from the close's beginning.
    QTest::newRow("closing, an answer of it made late") << closing << false << 4
                                                        << ZuBoundedConnection::ClosingMs + 1500 << false;
    // Heartbeats are no work Ice's close waits for: a peer that sends them holds nothing up.
    QTest::newRow("closing, its peer sending heartbeats") << closing << false << 3 << past << true;
    QTest::newRow("open, its answers waiting") << open << false << 0 << past << false;
    QTest::newRow("closed") << closed << false << 0 << past << false;
}

// The server stopping closes its connections gracefully: Ice writes their last answers, then its
// close message, and waits a second for its peer to close its end. A peer that takes none of the
// answers held the close, and the stop, for the connection's write timeout (10 s); one that keeps
// sending, for as long as it sent. The sweep cuts such a connection ClosingMs into its close.
void TestBoundsRules::closeHeldUpByItsPeerIsCut()
{
    QFETCH(int, state);
    QFETCH(bool, taken);
    QFETCH(int, pending);
    QFETCH(int, afterMs);
    QFETCH(bool, cut);
    const auto registry = std::make_shared<ZuConnectionRegistry>(SmallBudget(4));
    const ZuBoundedConnectionPtr reader = Served(*registry, "127.0.0.1", 50001, 256 << 10);
    QVERIFY(reader);
    if (taken)
        reader->sentBytes(256 << 10);
    if (pending == 1) {
        reader->receivedBytes(100);
        bool firstTime = false;
        reader->handedOver(nullptr, reader->readMark(), false, &firstTime);
    } else if (pending == 2 || pending == 4) {
        reader->dispatchBegun();
    }
    // A heartbeat read (this connection's reads are not framed here: it stands for a message of its
    // own until it is handed over, which the close refuses once begun).
    if (pending == 3)
        reader->receivedBytes(14);
    const IceUtil::Time closingSince = Now();
    if (state >= 0)
        reader->stateChanged(Ice::Instrumentation::ConnectionState(state));
    if (pending == 3) {
        // A heartbeat a good while into the close, the last one just before the sweep looks.
        QVERIFY(QTest::qWaitFor([&] { return Now() - closingSince >= IceUtil::Time::milliSeconds(afterMs / 2); },
                                10000));
        bool firstTime = false;
        reader->finished(reader->handedOver(nullptr, reader->readMark(), true, &firstTime), true);
    }
    if (pending == 4) {
        QVERIFY(QTest::qWaitFor(
            [&] { return Now() - closingSince >= IceUtil::Time::milliSeconds(ZuBoundedConnection::ClosingMs + 100); },
            10000));
        reader->dispatchEnded();
    }
    const ZuBoundedConnection::Verdict verdict = reader->verdict(closingSince + IceUtil::Time::milliSeconds(afterMs), 10);
    QCOMPARE(verdict == ZuBoundedConnection::Verdict::ClosingStuck, cut);
    if (cut)
        QVERIFY(reader->markCutting(false, true));
}

void TestBoundsRules::connectionLivesItsLifetimeAtMost_data()
{
    // 0: nothing of it under way; 1: its answers wait, its peer reading none (no byte moves, so
    // nothing Ice does with it ends it); 2: a call of it runs.
    QTest::addColumn<int>("pending");
    QTest::newRow("idle") << 0;
    QTest::newRow("its answers waiting unread") << 1;
    QTest::newRow("a call of it running") << 2;
}

// The connections to an adapter with a lifetime (the farm server's echo port) live no longer,
// whatever their peers do: the sweep ends one past it, however it stands.
void TestBoundsRules::connectionLivesItsLifetimeAtMost()
{
    QFETCH(int, pending);
    const int lifetimeSeconds = 2;
    const auto registry = std::make_shared<ZuConnectionRegistry>(SmallBudget(4));
    registry->narrowTo("Bounded", lifetimeSeconds);
    const IceUtil::Time before = Now();
    const ZuBoundedConnectionPtr connection = Served(*registry, "127.0.0.1", 50001, pending == 1 ? 256 << 10 : 0);
    const IceUtil::Time after = Now();
    QVERIFY(connection);
    if (pending == 2) {
        connection->receivedBytes(100);
        bool firstTime = false;
        connection->handedOver(nullptr, connection->readMark(), true, &firstTime);
    }
    const IceUtil::Time lifetime = IceUtil::Time::seconds(lifetimeSeconds);
    const IceUtil::Time moment = IceUtil::Time::milliSeconds(100);
    QVERIFY(connection->verdict(before + lifetime - moment, 10) == ZuBoundedConnection::Verdict::Keep);
    QVERIFY(connection->verdict(after + lifetime + moment, 10) == ZuBoundedConnection::Verdict::LifeOver);
}

void TestBoundsRules::answersUntakenEndTheWork_data()
{
    QTest::addColumn<int>("answerKiB");
    QTest::addColumn<bool>("workingAtFirst");
    QTest::newRow("a few answers") << 256 << true;
    // More than half its own bound, owed from the first: a peer that asks and does not read.
    QTest::newRow("more than half its bound") << 768 << false;
}

// A reader whose answers wait with none of their bytes taken is no longer at work once they have
// waited StallMs, well before it would take SlowSeconds to let go of them, and at once when it
// owes more than half its own bound: a peer that asks and does not read goes before a reader,
// whatever its socket's buffers took first.
void TestBoundsRules::answersUntakenEndTheWork()
{
    QFETCH(int, answerKiB);
    QFETCH(bool, workingAtFirst);
    ZuBoundsSettings settings = SmallBudget(4);
    settings.heldBytes = std::int64_t(1) << 20;
    const auto registry = std::make_shared<ZuConnectionRegistry>(settings);
    const IceUtil::Time before = Now();
    const ZuBoundedConnectionPtr reader = Served(*registry, "127.0.0.1", 50001, std::int64_t(answerKiB) << 10);
    const IceUtil::Time after = Now();
    QVERIFY(reader);
    const IceUtil::Time stall = IceUtil::Time::milliSeconds(ZuBoundedConnection::StallMs);
    const IceUtil::Time moment = IceUtil::Time::milliSeconds(100);
    QCOMPARE(reader->standing(before + stall - moment).working(), workingAtFirst);
    const ZuBoundedConnection::Standing stalled = reader->standing(after + stall + moment);
    QVERIFY(stalled.lettingGo < ZuBoundedConnection::SlowSeconds);
    QVERIFY(!stalled.working());
}

// One answer at work waits for room, on a server where one may (two dispatch threads), while what
// the connections hold keeps shrinking a little (a reader at work taking small answers) and wakes
// it for a try every few milliseconds. A second answer at work that finds no room meanwhile is
// refused at once: the place to wait is the first one's until its answer is taken or refused.
// Between two of the first one's tries the place was free: the second took it, the first was
// refused at its next try ("every thread that may wait for room was waiting"), and the second
// waited on in its stead, so the one that had waited longest lost its connection to a newcomer.
void TestBoundsRules::waiterKeepsItsPlaceBetweenTries()
{
    const std::int64_t mib = std::int64_t(1) << 20;
    ZuBoundsSettings settings = SmallBudget(2);
    // Long enough for any loaded machine, short enough that the row ends when the second waits.
    settings.roomWaitMs = 30000;
    const auto registry = std::make_shared<ZuConnectionRegistry>(settings);

    const ZuBoundedConnectionPtr slow = Served(*registry, "127.0.1.1", 50001, 3 * mib / 2);
    const ZuBoundedConnectionPtr cut = Served(*registry, "127.0.1.2", 50002, mib);
    const ZuBoundedConnectionPtr reader = Served(*registry, "127.0.0.1", 50003, 0);
    QVERIFY(slow && cut && reader);
    QVERIFY(QTest::qWaitFor([&] { return !slow->standing(Now()).working(); }, 10000));
    QVERIFY(cut->markCutting(true));

    // As fast as it can, so that the first one is woken again as soon as it waits, and is between
    // two of its tries nearly all the time.
    std::atomic<bool> churning{true};
    std::atomic<int> churned{0};
    JoinedThread churn([&] {
        while (churning) {
            if (Answer(reader, 1024)) {
                reader->sentBytes(1024);
                ++churned;
            }
            std::this_thread::yield();
        }
    });

    const ZuBoundedConnectionPtr first = Served(*registry, "127.0.0.1", 50004, 0);
    QVERIFY(first);
    std::atomic<bool> firstDone{false};
    bool firstAnswered = false;
    std::string firstWhy;
    JoinedThread firstThread([&] {
        firstAnswered = Answer(first, 27 * mib / 10, &firstWhy);
        firstDone = true;
    });
    // However the row ends, room comes back and the reader stops, so that the threads end.
    bool released = false;
    const auto release = [&] {
        churning = false;
        if (!std::exchange(released, true))
            cut->detach();
    };
    struct Release
    {
        const std::function<void()> release;
        ~Release() { release(); }
    } releaseAtEnd{release};
    // It has waited, and been woken for a few tries since.
    QVERIFY(QTest::qWaitFor([&] { return firstDone || registry->waitingForRoom() > 0; }, 10000));
    const int before = churned.load();
    QVERIFY(QTest::qWaitFor([&] { return firstDone || churned.load() > before + 20; }, 10000));
    QVERIFY2(!firstDone, firstWhy.c_str());

    // Newcomers, each refused so (which costs it its connection).
    for (int attempt = 0; attempt < 20; ++attempt) {
        const ZuBoundedConnectionPtr second = Served(*registry, "127.0.2." + std::to_string(attempt + 1), 50005, 0);
        QVERIFY(second);
        std::string why;
        std::atomic<bool> secondDone{false};
        bool secondAnswered = false;
        {
            JoinedThread secondThread([&] {
                secondAnswered = Answer(second, 27 * mib / 10, &why);
                secondDone = true;
            });
            // Refused at once: it never waits, however long the first does.
            const bool refusedAtOnce = QTest::qWaitFor([&] { return secondDone.load(); }, 10000);
            if (!refusedAtOnce)
                release();
            QVERIFY2(refusedAtOnce, qPrintable(QStringLiteral("it waited; the first: %1")
                                                   .arg(QString::fromStdString(firstDone ? firstWhy : "waiting"))));
        }
        QVERIFY(!secondAnswered);
        QVERIFY2(QString::fromStdString(why).endsWith(QLatin1String("every thread that may wait for room was waiting")),
                 why.c_str());
        QVERIFY2(!firstDone, firstWhy.c_str());
    }

    release();
    QVERIFY(QTest::qWaitFor([&] { return firstDone.load(); }, 10000));
    firstThread.join();
    QVERIFY2(firstAnswered, firstWhy.c_str());
    QVERIFY(slow->cutting());
    QCOMPARE(registry->waitingForRoom(), 0);
}

void TestBoundsRules::callAtWorkWaitsForAPlace_data()
{
    QTest::addColumn<int>("dispatchThreads");
    QTest::addColumn<qint64>("waitingCallBytes");
    QTest::addColumn<int>("waitingCallMs");
    const qint64 bytes = ZuBoundsSettings::DefaultWaitingCallBytes;
    const int ms = ZuBoundsSettings::DefaultWaitingCallMs;
    QTest::newRow("every place but the last thread's taken") << 2 << bytes << ms;
    // The requests waiting for a place are bounded: past that, one runs at once, and its answer
    // finds no place to wait.
    QTest::newRow("no room to wait for a place") << 2 << qint64(0) << ms;
    // So is how long they wait: once the oldest has waited its while (here none at all), a
    // newcomer runs at once.
    QTest::newRow("the oldest waited its while") << 2 << bytes << 0;
    // Nothing waits with one dispatch thread: the call runs at once, and its answer is refused.
    QTest::newRow("one dispatch thread") << 1 << bytes << ms;
}

// Two readers at work whose answers find the budget full while one cut for room still holds all
// that may be on its way out, on a server with one place for an answer to wait: the first reader's
// answer takes it. The second reader's request, run at once, found no place to wait and was
// refused, which cost its peer the connection: four honest transfers beside a crowd that asks for
// answers and does not read lost theirs so, while every dispatch thread but one waited. It waits
// undispatched for a place instead, and runs once the first has its room.
void TestBoundsRules::callAtWorkWaitsForAPlace()
{
    QFETCH(int, dispatchThreads);
    QFETCH(qint64, waitingCallBytes);
    QFETCH(int, waitingCallMs);
    const std::int64_t mib = std::int64_t(1) << 20;
    ZuBoundsSettings settings = SmallBudget(dispatchThreads);
    settings.waitingCallBytes = waitingCallBytes;
    settings.waitingCallMs = waitingCallMs;
    // A third reader's answer below waits for room when it finds the first between two of its
    // tries, and no room comes before the wait's end.
    if (waitingCallMs < ZuBoundsSettings::DefaultWaitingCallMs)
        settings.roomWaitMs = ZuBoundsSettings::DefaultRoomWaitMs;
    const auto registry = std::make_shared<ZuConnectionRegistry>(settings);
    ZuBoundsDispatcher dispatcher(registry, nullptr);

    const ZuBoundedConnectionPtr slow = Served(*registry, "127.0.1.1", 50001, 3 * mib / 2);
    const ZuBoundedConnectionPtr cut = Served(*registry, "127.0.1.2", 50002, mib);
    QVERIFY(slow && cut);
    QVERIFY(QTest::qWaitFor([&] { return !slow->standing(Now()).working(); }, 10000));
    QVERIFY(cut->markCutting(true));

    // Each reader's request is read on the thread that hands it over, as Ice does.
    const ZuBoundedConnectionPtr first = Served(*registry, "127.0.0.1", 50003, 0);
    const ZuBoundedConnectionPtr second = Served(*registry, "127.0.0.1", 50004, 0);
    QVERIFY(first && second);
    const AnsweringCallPtr firstCall = new AnsweringCall(first, 27 * mib / 10);
    const AnsweringCallPtr secondCall = new AnsweringCall(second, 27 * mib / 10);
    const Ice::ConnectionPtr firstShown = new ShownConnection(Info("127.0.0.1", 50003));
    const Ice::ConnectionPtr secondShown = new ShownConnection(Info("127.0.0.1", 50004));
    registry->rekey(firstShown->getInfo(), first);
    registry->rekey(secondShown->getInfo(), second);
    const auto handOver = [&dispatcher](const ZuBoundedConnectionPtr &connection, const AnsweringCallPtr &call,
                                        const Ice::ConnectionPtr &shown) {
        connection->receivedBytes(100);
        dispatcher.dispatch(call, shown);
    };
    JoinedThread firstThread([&] { handOver(first, firstCall, firstShown); });
    QVERIFY(QTest::qWaitFor([&] { return firstCall->ran || registry->waitingForRoom() > 0; }, 10000));
    if (dispatchThreads < 2) {
        firstThread.join();
        QVERIFY(firstCall->ran);
        QVERIFY2(!firstCall->admitted, "it waited");
        return;
    }
    QVERIFY2(!firstCall->ran, qPrintable(QString::fromStdString("refused at once: " + firstCall->refusal)));

    // Handed over while the one place is taken: it does not run yet.
    JoinedThread secondThread([&] { handOver(second, secondCall, secondShown); });
    secondThread.join();
    const bool secondRanAtOnce = secondCall->ran;
    if (waitingCallMs < ZuBoundsSettings::DefaultWaitingCallMs && !secondRanAtOnce) {
        // The second has waited its while: a third reader's request runs at once, and its answer
        // finds no place to wait.
        const ZuBoundedConnectionPtr third = Served(*registry, "127.0.0.1", 50005, 0);
        QVERIFY(third);
        const AnsweringCallPtr thirdCall = new AnsweringCall(third, 27 * mib / 10);
        const Ice::ConnectionPtr thirdShown = new ShownConnection(Info("127.0.0.1", 50005));
        registry->rekey(thirdShown->getInfo(), third);
        JoinedThread thirdThread([&] { handOver(third, thirdCall, thirdShown); });
        thirdThread.join();
        QVERIFY(thirdCall->ran);
        QVERIFY(!thirdCall->admitted);
        // The one waiting runs once the first is done, whether it had its room in time or not.
        cut->detach();
        firstThread.join();
        QVERIFY(!secondRanAtOnce && secondCall->ran);
        return;
    }
    cut->detach();
    firstThread.join();
    if (waitingCallBytes == 0) {
        QVERIFY(secondRanAtOnce);
        QVERIFY(!secondCall->admitted);
        QVERIFY(firstCall->admitted);
        return;
    }
    QVERIFY2(!secondRanAtOnce, qPrintable(QString::fromStdString(
                                   secondCall->admitted ? "it ran at once" : "refused at once: " + secondCall->refusal)));
    QVERIFY(firstCall->admitted);
    // The first one's thread ran it once its place was free.
    QVERIFY(secondCall->ran);
    QVERIFY2(secondCall->admitted, secondCall->refusal.c_str());
    QCOMPARE(registry->waitingForRoom(), 0);
}

// A served connection whose peer has not taken its answers for a while (a reader on a busy
// machine) is not at work; a stranger whose message begins while the strangers' share is full,
// and those being cut already hold all that may be on its way out, loses its own connection: the
// served one keeps its own.
void TestBoundsRules::servedConnectionNeverMakesRoomForAStranger()
{
    ZuBoundsSettings settings;
    settings.messageBytes = std::int64_t(1) << 20;
    settings.strangerBytes = settings.messageBytes;
    settings.cuttingBytes = settings.messageBytes;
    settings.connections = 64;
    settings.connectionsPerAddress = 16;
    const auto registry = std::make_shared<ZuConnectionRegistry>(settings);

    const ZuBoundedConnectionPtr reader = Connect(*registry, "127.0.0.1", 50000);
    QVERIFY(reader);
    reader->receivedBytes(100);
    bool firstTime = false;
    const std::int64_t handed = reader->handedOver(nullptr, reader->readMark(), false, &firstTime);
    QVERIFY(firstTime && reader->served());
    reader->finished(handed, false);
    std::int64_t answer = -1;
    std::string why;
    bool passed = false;
    QVERIFY2(reader->answered(64 << 10, &answer, &why, &passed), why.c_str());
    reader->queued(answer);
    QVERIFY(QTest::qWaitFor([&] { return !reader->standing(Now()).working(); }, 10000));

    const ZuBoundedConnectionPtr first = Connect(*registry, "127.0.1.1", 50001);
    QVERIFY(first);
    first->receivedBytes(14);
    const ZuBoundedConnectionPtr second = Connect(*registry, "127.0.1.2", 50002);
    QVERIFY(second);
    QVERIFY_EXCEPTION_THROWN(second->receivedBytes(14), Ice::MemoryLimitException);
    QVERIFY(!reader->cutting());
}

void TestBoundsRules::readerCutForHoldingTheMostLeavesItsAddressAlone_data()
{
    QTest::addColumn<int>("takenMiB");
    QTest::addColumn<int>("heldKiB");
    QTest::addColumn<bool>("stalls");
    QTest::addColumn<bool>("marked");
    // At work, holding the most: 12 MiB taken over the last second, it lets go of 1.75 MiB in
    // 0.15 s; 1 MiB taken, in 1.75 s, as a peer whose sockets' buffers took its first answers and
    // that reads nothing since.
    QTest::newRow("a reader at full speed") << 12 << 1792 << false << false;
    QTest::newRow("slower than a reader") << 1 << 1792 << false << true;
    // Not at work: its answers waited 500 ms without a byte taken.
    QTest::newRow("stalled, holding a few answers") << 0 << 256 << true << false;
    QTest::newRow("stalled, holding a message's worth") << 0 << 1792 << true << true;
}

// A served connection holding answers goes for another's answer at work. Its address is marked
// (its peer's next connections are taken as not at work) only when it held a message's worth and
// was not at work, or was at work but let go of them slower than a reader does. Marked for less, a
// client whose fastest connection held the most, or whose reader took nothing for a while on a
// busy machine, had its next connections' answers refused at once, one after another, until all
// its transfers had failed.
void TestBoundsRules::readerCutForHoldingTheMostLeavesItsAddressAlone()
{
    QFETCH(int, takenMiB);
    QFETCH(int, heldKiB);
    QFETCH(bool, stalls);
    QFETCH(bool, marked);
    const std::int64_t mib = std::int64_t(1) << 20;
    const std::int64_t held = std::int64_t(heldKiB) << 10;
    // One at work must be cut while it is: before its answers have waited StallMs. A machine that
    // holds the test up longer than that has it try again.
    for (int attempt = 0;; ++attempt) {
        QVERIFY2(attempt < 20, "the test never ran without being held up");
        const auto registry = std::make_shared<ZuConnectionRegistry>(SmallBudget(4));
        const ZuBoundedConnectionPtr victim = Served(*registry, "127.0.1.1", 50001, 0);
        QVERIFY(victim);
        const IceUtil::Time began = Now();
        for (int taken = 0; taken < takenMiB; ++taken) {
            QVERIFY(Answer(victim, mib));
            victim->sentBytes(Ice::Int(mib));
        }
        QVERIFY(Answer(victim, held));
        if (stalls)
            QVERIFY(QTest::qWaitFor([&] { return !victim->standing(Now()).working(); }, 10000));
        // With the charge, a little more than the server may hold, by less than the victim holds
        // (what Ice keeps beside each answer left out).
        const ZuBoundedConnectionPtr filler = Served(*registry, "127.0.1.2", 50002, 11 * mib / 4 - held - 4096);
        const ZuBoundedConnectionPtr charger = Served(*registry, "127.0.0.1", 50003, 0);
        QVERIFY(filler && charger);
        const bool admitted = Answer(charger, mib / 2);
        if (!stalls && Now() - began >= IceUtil::Time::milliSeconds(ZuBoundedConnection::StallMs / 2))
            continue;
        QVERIFY(admitted);
        QVERIFY(victim->cutting());
        const ZuBoundedConnectionPtr next = Connect(*registry, "127.0.1.1", 50004);
        QVERIFY(next);
        QCOMPARE(next->standing(Now()).suspect, marked);
        break;
    }
}

// A table of eight connections, with room for about ten on their way out (a quarter of the
// descriptors left: the process's limit is lowered while the registry is made), and those cut
// never closed: newcomers from 1,000 addresses, one each, are refused once the room is full. The
// server knows no more addresses than those with connections open, however many were refused.
void TestBoundsRules::refusedAddressesLeaveNothingBehind()
{
    ZuBoundsSettings settings;
    settings.connections = 8;
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit kept = limit;
    const int open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size();
    limit.rlim_cur = rlim_t(open + 40);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    const auto registry = std::make_shared<ZuConnectionRegistry>(settings);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &kept), 0);

    std::vector<ZuBoundedConnectionPtr> held;
    int refused = 0;
    for (int address = 0; address < 1000; ++address) {
        const std::string peer = "127.1." + std::to_string(address / 250) + "." + std::to_string(address % 250 + 1);
        if (const ZuBoundedConnectionPtr connection = Connect(*registry, peer, 40000 + address))
            held.push_back(connection);
        else
            ++refused;
    }
    // The table and the room were filled, and most were refused.
    QVERIFY2(held.size() > 8 && held.size() <= 8 + 10, qPrintable(QString::number(held.size())));
    QCOMPARE(refused, 1000 - int(held.size()));
    QCOMPARE(registry->openAddresses(), held.size());
}

void TestBoundsRules::servedConnectionGivesItsPlaceOnlyBetweenCalls_data()
{
    // How the oldest of the served connections that fill the table stands: 0 between its calls,
    // 1 a call of it running, 2 an answer of it not yet taken.
    QTest::addColumn<int>("oldest");
    QTest::newRow("between its calls") << 0;
    QTest::newRow("a call of it running") << 1;
    QTest::newRow("an answer of it waiting") << 2;
}

// The table is full of served connections, the oldest of them idle longest. A newcomer takes the
// place of the one idle longest between its calls (told so, its peer sends its next call on a new
// connection), never of one in the middle of a call, however long nothing moved on it.
void TestBoundsRules::servedConnectionGivesItsPlaceOnlyBetweenCalls()
{
    QFETCH(int, oldest);
    ZuBoundsSettings settings = SmallBudget(4);
    settings.connections = 4;
    settings.connectionsPerAddress = 4;
    const auto registry = std::make_shared<ZuConnectionRegistry>(settings);
    std::vector<ZuBoundedConnectionPtr> served;
    for (int index = 0; index < settings.connections; ++index) {
        served.push_back(Served(*registry, "127.0.1." + std::to_string(index + 1), 50001 + index,
                                index == 0 && oldest == 2 ? 64 << 10 : 0));
        QVERIFY(served.back());
    }
    if (oldest == 1) {
        served.front()->receivedBytes(100);
        bool firstTime = false;
        served.front()->handedOver(nullptr, served.front()->readMark(), true, &firstTime);
    }
    // The others moved since.
    QVERIFY(AMomentLater());
    for (std::size_t index = 1; index < served.size(); ++index) {
        served[index]->receivedBytes(100);
        bool firstTime = false;
        served[index]->finished(served[index]->handedOver(nullptr, served[index]->readMark(), true, &firstTime),
                                true);
    }

    const ZuBoundedConnectionPtr newcomer = Connect(*registry, "127.0.2.1", 50100);
    QVERIFY(newcomer);
    QCOMPARE(served.front()->cutting(), oldest == 0);
    const int othersCut = int(std::count_if(served.begin() + 1, served.end(),
                                            [](const ZuBoundedConnectionPtr &other) { return other->cutting(); }));
    QCOMPARE(othersCut, oldest == 0 ? 0 : 1);
}

void TestBoundsRules::newcomerTakesThePlaceOfTheLeastBusy_data()
{
    // The connections that fill the table, the first moved longest ago: "<address> <how>", how
    // being "stranger" (never served), "idle" (served, between its calls, took nothing lately) or
    // "reader" (served, between its calls, took 64 KiB of answers just now).
    QTest::addColumn<QStringList>("places");
    // Whether the table is full by what its connections cost rather than by their count.
    QTest::addColumn<bool>("byCost");
    // The addresses of the newcomers, one after the other, and the places they take, in turn.
    QTest::addColumn<QStringList>("newcomers");
    QTest::addColumn<QList<int>>("taken");
    QTest::newRow("the longest idle")
        << QStringList{"127.0.1.1 idle", "127.0.1.2 idle", "127.0.1.3 stranger", "127.0.1.4 idle"} << false
        << QStringList{"127.0.2.1"} << QList<int>{0};
    QTest::newRow("full by what they cost")
        << QStringList{"127.0.1.1 idle", "127.0.1.2 idle", "127.0.1.3 stranger", "127.0.1.4 idle"} << true
        << QStringList{"127.0.2.1"} << QList<int>{0};
    // A reader between its calls keeps its place while others took nothing lately.
    QTest::newRow("a reader after the idle")
        << QStringList{"127.0.1.1 reader", "127.0.1.2 idle", "127.0.1.3 reader", "127.0.1.4 idle"} << false
        << QStringList{"127.0.2.1"} << QList<int>{1};
    // A client's next connection, not yet served, beside one of its own being served.
    QTest::newRow("a stranger behind a served address after the others")
        << QStringList{"127.0.1.1 stranger", "127.0.1.2 stranger", "127.0.1.1 reader", "127.0.1.3 reader"} << false
        << QStringList{"127.0.2.1"} << QList<int>{1};
    // The first newcomer from an address takes its own old connection's place, which marks the
    // address: the next takes the place of one of that address only, not the longest idle.
    QTest::newRow("a crowd displaces its own")
        << QStringList{"127.0.3.1 stranger", "127.0.1.1 idle", "127.0.1.2 idle", "127.0.1.3 idle", "127.0.1.4 idle",
                       "127.0.3.1 stranger"}
        << false << QStringList{"127.0.3.1", "127.0.3.1"} << QList<int>{0, 5};
}

// The table is full. A newcomer takes the place of the connection on which nothing moved for
// longest of those between their calls, those at work (a reader that took answers just now, a
// client's next connection beside one being served) after the others; a newcomer from an address
// whose connections gave their places a moment ago takes one of such an address's places only.
void TestBoundsRules::newcomerTakesThePlaceOfTheLeastBusy()
{
    QFETCH(QStringList, places);
    QFETCH(bool, byCost);
    QFETCH(QStringList, newcomers);
    QFETCH(QList<int>, taken);
    ZuBoundsSettings settings = SmallBudget(4);
    settings.connections = byCost ? 64 : places.size();
    settings.tableBytes = byCost ? places.size() * ZuBoundsSettings::TcpConnectionBytes : std::int64_t(1) << 30;
    settings.connectionsPerAddress = 8;
    const auto registry = std::make_shared<ZuConnectionRegistry>(settings);
    std::vector<ZuBoundedConnectionPtr> table;
    for (const QString &place : places) {
        const QStringList parts = place.split(QLatin1Char(' '));
        const std::string address = parts.front().toStdString();
        const int port = 50001 + int(table.size());
        const QString how = parts.back();
        table.push_back(how == QLatin1String("stranger") ? Connect(*registry, address, port)
                                                          : Served(*registry, address, port, 0));
        QVERIFY(table.back());
        if (how == QLatin1String("reader")) {
            QVERIFY(Answer(table.back(), 64 << 10));
            table.back()->sentBytes(64 << 10);
        }
        // Each moved after the one before it.
        QVERIFY(AMomentLater());
    }
    for (int newcomer = 0; newcomer < newcomers.size(); ++newcomer) {
        QVERIFY(Connect(*registry, newcomers.at(newcomer).toStdString(), 50100 + newcomer));
        QList<int> cut;
        for (int index = 0; index < int(table.size()); ++index) {
            if (table[std::size_t(index)]->cutting())
                cut << index;
        }
        QCOMPARE(cut, taken.mid(0, newcomer + 1));
    }
}

void TestBoundsRules::crowdingNewcomerWaitsForMostOfTheWayOut_data()
{
    QTest::addColumn<bool>("refusedBefore");
    QTest::newRow("from an address refused a moment ago") << true;
    QTest::newRow("from another") << false;
}

// Four connections may be on their way out at once (a server left 16 descriptors). The table is
// full, and four newcomers took four places: a fifth is refused, its address marked. Once three
// of those cut are gone, a newcomer from an address with nothing open, refused a moment ago, takes
// a quarter of the room for those on their way out, which the one still going holds: it is
// refused again. One from another address takes a place: a crowd that opens connections again as
// soon as they are refused never fills that room for the others.
void TestBoundsRules::crowdingNewcomerWaitsForMostOfTheWayOut()
{
    QFETCH(bool, refusedBefore);
    ZuBoundsSettings settings = SmallBudget(4);
    settings.connections = 4;
    std::shared_ptr<ZuConnectionRegistry> registry;
    {
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
        rlimit fewLeft = before;
        fewLeft.rlim_cur = rlim_t(ZuConnectionCaps::openDescriptors() + 16);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &fewLeft), 0);
        registry = std::make_shared<ZuConnectionRegistry>(settings);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &before), 0);
    }
    std::vector<ZuBoundedConnectionPtr> table;
    std::vector<ZuBoundedConnectionPtr> newcomers;
    for (int index = 0; index < 4; ++index) {
        table.push_back(Connect(*registry, "127.0.1." + std::to_string(index + 1), 50001 + index));
        QVERIFY(table.back());
        QVERIFY(AMomentLater());
    }
    for (int index = 0; index < 4; ++index) {
        newcomers.push_back(Connect(*registry, "127.0.2." + std::to_string(index + 1), 50101 + index));
        QVERIFY(newcomers.back());
        QVERIFY(table[std::size_t(index)]->cutting());
        QVERIFY(AMomentLater());
    }
    QVERIFY(!Connect(*registry, "127.0.3.1", 50201));
    for (int index = 1; index < 4; ++index)
        table[std::size_t(index)]->detach();
    const ZuBoundedConnectionPtr last = Connect(*registry, refusedBefore ? "127.0.3.1" : "127.0.4.1", 50202);
    QCOMPARE(!last, refusedBefore);
    QCOMPARE(newcomers.front()->cutting(), !refusedBefore);
}

void TestBoundsRules::cutLogNamesWhoseConnectionsWent_data()
{
    QTest::addColumn<int>("crowdAddresses");
    QTest::addColumn<QString>("named");
    // A client cut three times beside a crowd cut once on each of its addresses.
    QTest::newRow("a few addresses")
        << 2 << "closed 5 more connections in the last second, from 127.0.0.1 (3), 127.1.0.0 (1), 127.1.0.1 (1): the last";
    // Past the addresses it keeps count of, the line says so.
    QTest::newRow("a crowd")
        << 500 << "closed 503 more connections in the last second, from 127.0.0.1 (3), 127.1.0.0 (1), 127.1.0.1 (1) "
                  "and at least 62 other addresses: the last";
}

// Beside a crowd, the server writes one line a second about the connections it closes, and counts
// the others. The count alone hid whose they were: an honest client's connections cut among a
// crowd's left no trace of its address. The line names the addresses whose connections went most.
void TestBoundsRules::cutLogNamesWhoseConnectionsWent()
{
    QFETCH(int, crowdAddresses);
    QFETCH(QString, named);
    const KeptLogPtr kept = new KeptLog;
    ZuCutLog log;
    log.setLogger(kept);
    log.report(ZuCutLog::Reason::Held, "127.2.0.1:1000", "127.2.0.1", "Bounded", "the first");
    for (int cut = 0; cut < 3; ++cut)
        log.report(ZuCutLog::Reason::Held, "127.0.0.1:" + std::to_string(2000 + cut), "127.0.0.1", "Bounded", "one");
    for (int crowd = 0; crowd < crowdAddresses; ++crowd) {
        const std::string address = "127.1." + std::to_string(crowd / 256) + "." + std::to_string(crowd % 256);
        log.report(ZuCutLog::Reason::Held, address + ":3000", address, "Bounded",
                   crowd + 1 == crowdAddresses ? "the last" : "one");
    }
    QVERIFY(QTest::qWaitFor([&] {
        log.flush();
        return kept->entries().size() > 1;
    }, 10000));
    const std::vector<std::string> entries = kept->entries();
    QCOMPARE(int(entries.size()), 2);
    QCOMPARE(QString::fromStdString(entries[0]),
             QStringLiteral("warning: closed the connection from 127.2.0.1:1000 to Bounded: the first"));
    QCOMPARE(QString::fromStdString(entries[1]), "warning: " + named);
}

void TestBoundsRules::peersFloodNoLog_data()
{
    QTest::addColumn<QString>("kind");
    // What the server's logger gets of the first entry, and of the one that counts the others.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("count");
    QTest::newRow("warnings") << "warning" << "warning: dispatch exception 0\nthe rest"
                              << "warning: left out 998 more warnings in the last second, the last: dispatch exception 999";
    QTest::newRow("errors") << "error" << "error: dispatch exception 0\nthe rest"
                            << "error: left out 998 more errors in the last second, the last: dispatch exception 999";
    QTest::newRow("traces") << "trace" << "trace Network: dispatch exception 0\nthe rest"
                            << "trace Network: left out 998 more traces in the last second, the last: dispatch exception 999";
}

// A thousand entries of one kind at once, through a clone with a prefix too: the first two are
// written whole, and once their second is over one entry counts the others; what the program
// prints goes through.
void TestBoundsRules::peersFloodNoLog()
{
    QFETCH(QString, kind);
    QFETCH(QString, first);
    QFETCH(QString, count);
    const KeptLogPtr kept = new KeptLog();
    const ZuBoundedLoggerPtr logger = new ZuBoundedLogger(kept);
    const Ice::LoggerPtr clone = logger->cloneWithPrefix("server");
    for (int entry = 0; entry < 1000; ++entry) {
        const std::string text = "dispatch exception " + std::to_string(entry) + "\nthe rest";
        const Ice::LoggerPtr to = entry % 2 ? clone : Ice::LoggerPtr(logger);
        if (kind == "warning")
            to->warning(text);
        else if (kind == "error")
            to->error(text);
        else
            to->trace("Network", text);
    }
    logger->print("printed");
    QVERIFY(QTest::qWaitFor(
        [&] {
            logger->flush();
            return kept->entries().size() >= 4;
        },
        10000));
    const std::vector<std::string> entries = kept->entries();
    QCOMPARE(int(entries.size()), 4);
    QCOMPARE(QString::fromStdString(entries[0]), first);
    QCOMPARE(QString::fromStdString(entries[2]), QStringLiteral("print: printed"));
    QCOMPARE(QString::fromStdString(entries[3]), count);
}

void TestBoundsRules::headersAreReadForWhatTheyClaim_data()
{
    QTest::addColumn<QByteArray>("header");
    // The claim read, or -1 when the bytes are no header Ice takes.
    QTest::addColumn<qint64>("claim");
    QTest::addColumn<bool>("compressed");
    const auto header = [](char type, char compression, quint32 size) {
        QByteArray bytes("IceP\x01\x00\x01\x00", 8);
        bytes.append(type).append(compression);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((size >> shift) & 0xff));
        return bytes;
    };
    QTest::newRow("a request") << header(0, 0, 100) << qint64(100) << false;
    QTest::newRow("a validation, header alone") << header(3, 0, 14) << qint64(14) << false;
    QTest::newRow("a request from a sender that compresses") << header(0, 1, 4096) << qint64(4096) << false;
    QTest::newRow("compressed") << header(0, 2, 200) << qint64(200) << true;
    QTest::newRow("the largest size an int holds") << header(1, 0, 0x7fffffffu) << qint64(0x7fffffff) << false;
    // What Ice refuses, which is never taken for a small claim.
    QTest::newRow("a size below a header's") << header(0, 0, 13) << qint64(-1) << false;
    QTest::newRow("a negative size") << header(0, 0, 0x80000000u) << qint64(-1) << false;
    QTest::newRow("an unknown message type") << header(5, 0, 100) << qint64(-1) << false;
    QTest::newRow("an unknown compression") << header(0, 3, 100) << qint64(-1) << false;
    QByteArray magic = header(0, 0, 100);
    magic[3] = 'Q';
    QTest::newRow("another magic") << magic << qint64(-1) << false;
    QByteArray protocol = header(0, 0, 100);
    protocol[4] = 2;
    QTest::newRow("another protocol") << protocol << qint64(-1) << false;
    QByteArray encoding = header(0, 0, 100);
    encoding[6] = 0;
    QTest::newRow("another encoding") << encoding << qint64(-1) << false;
}

void TestBoundsRules::headersAreReadForWhatTheyClaim()
{
    QFETCH(QByteArray, header);
    QFETCH(qint64, claim);
    QFETCH(bool, compressed);
    QCOMPARE(header.size(), ZuMessageClaims::HeaderBytes);
    ZuMessageClaims::Header read;
    const bool parsed = ZuMessageClaims::parse(reinterpret_cast<const unsigned char *>(header.constData()), &read);
    QCOMPARE(parsed, claim >= 0);
    if (!parsed)
        return;
    QCOMPARE(qint64(read.claim), claim);
    QCOMPARE(read.compressed, compressed);
}

namespace {

// A descriptor closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int descriptor = -1)
        : m_descriptor(descriptor)
    {
    }
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_descriptor; }
    void reset(int descriptor = -1)
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = descriptor;
    }

private:
    int m_descriptor;
};

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A connection begun to port, not waited for.
int ConnectTo(int port)
{
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_in to = Loopback(port);
    ::connect(client, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    return client;
}

bool Connected(int client, int waitMs)
{
    pollfd ready{client, POLLOUT, 0};
    int failure = 0;
    socklen_t size = sizeof failure;
    return ::poll(&ready, 1, waitMs) == 1 && ::getsockopt(client, SOL_SOCKET, SO_ERROR, &failure, &size) == 0
        && failure == 0;
}

bool Readable(int socket, int waitMs)
{
    pollfd ready{socket, POLLIN, 0};
    return ::poll(&ready, 1, waitMs) == 1;
}

// A listening socket on 127.0.0.1 and one connection to it, both its ends.
struct LoopbackConnection
{
    Descriptor listener;
    Descriptor client;
    Descriptor accepted;
    int port = -1;

    bool open()
    {
        listener.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address = Loopback(0);
        socklen_t size = sizeof address;
        if (::bind(listener.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
            || ::listen(listener.get(), 16) != 0
            || ::getsockname(listener.get(), reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return false;
        port = ntohs(address.sin_port);
        client.reset(ConnectTo(port));
        if (!Connected(client.get(), 5000))
            return false;
        accepted.reset(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        return accepted.get() >= 0;
    }

    // The accepted end as the server's Ice shows it to registry, filled into info; null when it
    // is refused.
    ZuBoundedConnectionPtr shownTo(ZuConnectionRegistry &registry, const Ice::TCPConnectionInfoPtr &info) const
    {
        sockaddr_in address = Loopback(0);
        socklen_t size = sizeof address;
        if (::getpeername(accepted.get(), reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return nullptr;
        info->remoteAddress = "127.0.0.1";
        info->remotePort = ntohs(address.sin_port);
        info->localPort = port;
        const ZuBoundedConnectionPtr connection = registry.accepted(info);
        if (connection)
            registry.rekey(info, connection);
        return connection;
    }
};

// An Ice request of bytes, header included, its header claiming as much.
QByteArray IceMessage(int bytes)
{
    QByteArray message(bytes, '\0');
    const unsigned char header[] = {'I', 'c', 'e', 'P', 1, 0, 1, 0, 0, 0};
    std::memcpy(message.data(), header, sizeof header);
    const std::uint32_t claim = bytes;
    for (int b = 0; b < 4; ++b)
        message[10 + b] = char((claim >> (8 * b)) & 0xff);
    return message;
}

// Reads bytes of a message from socket as Ice reads it, its header first, and tells connection of
// each read (which may throw, as Ice's observer may).
bool ReadAsIce(int socket, ZuBoundedConnection &connection, int bytes)
{
    QByteArray read(bytes, '\0');
    for (int at = 0; at < bytes;) {
        const int want = at == 0 ? std::min(bytes, int(ZuMessageClaims::HeaderBytes)) : bytes - at;
        const ssize_t got = ::recv(socket, read.data() + at, want, MSG_WAITALL);
        if (got <= 0)
            return false;
        connection.receivedBytes(Ice::Int(got));
        at += int(got);
    }
    return true;
}

// The accepted end of connection as Ice shows it to registry (filled into info), served one request
// (its messages unproven after it, when so asked), then sent a message of bytes but for its last
// withheld bytes, all of it in the socket before its header is read as Ice reads it. *refusal: what
// Ice was told when the message was refused, else empty. False when a step of it failed.
bool ServedThenSends(ZuConnectionRegistry &registry, const LoopbackConnection &connection,
                     const Ice::TCPConnectionInfoPtr &info, int bytes, int withheld, bool unproven,
                     std::string *refusal)
{
    const ZuBoundedConnectionPtr shown = connection.shownTo(registry, info);
    if (!shown)
        return false;
    const QByteArray first = IceMessage(100);
    if (::send(connection.client.get(), first.constData(), first.size(), MSG_NOSIGNAL) != first.size()
        || !ReadAsIce(connection.accepted.get(), *shown, first.size()))
        return false;
    bool firstTime = false;
    shown->finished(shown->handedOver(nullptr, shown->readMark(), false, &firstTime), false);
    if (unproven)
        shown->setMessagesUnproven();
    const QByteArray message = IceMessage(bytes).chopped(withheld);
    if (::send(connection.client.get(), message.constData(), message.size(), MSG_NOSIGNAL) != message.size()
        || !QTest::qWaitFor(
            [&] { return ZuOwnSockets::unreadBytes(connection.accepted.get()) == message.size(); }, 10000))
        return false;
    refusal->clear();
    try {
        return ReadAsIce(connection.accepted.get(), *shown, ZuMessageClaims::HeaderBytes);
    } catch (const Ice::MemoryLimitException &e) {
        *refusal = e.reason;
    }
    return true;
}

} // namespace

// Ice closes a connection's socket before it says so, and the number may go to another socket at
// once: a cut made through the number finds a socket with other ends there, and leaves it alone.
// The socket with the connection's ends is shut down: its peer reads the end of the stream.
void TestBoundsRules::cutLeavesAnotherSocketOnTheNumberAlone()
{
    LoopbackConnection gone;
    LoopbackConnection other;
    QVERIFY(gone.open() && other.open());
    ZuOwnSockets::Ends goneEnds;
    ZuOwnSockets::Ends otherEnds;
    QVERIFY(ZuOwnSockets::endsOf(gone.accepted.get(), &goneEnds));
    QVERIFY(ZuOwnSockets::endsOf(other.accepted.get(), &otherEnds));
    // The number the gone connection had now holds the other socket.
    const int number = gone.accepted.get();
    QVERIFY(::dup3(other.accepted.get(), number, O_CLOEXEC) == number);

    QVERIFY(!ZuOwnSockets::cut(number, goneEnds));
    QCOMPARE(::send(other.client.get(), "x", 1, MSG_NOSIGNAL), ssize_t(1));
    char byte = 0;
    QCOMPARE(::recv(number, &byte, 1, 0), ssize_t(1));
    QCOMPARE(::send(number, "y", 1, MSG_NOSIGNAL), ssize_t(1));
    QCOMPARE(::recv(other.client.get(), &byte, 1, 0), ssize_t(1));
    QCOMPARE(byte, 'y');

    QVERIFY(ZuOwnSockets::cut(number, otherEnds));
    QCOMPARE(::recv(other.client.get(), &byte, 1, 0), ssize_t(0));
}

// A listening socket on which a connection was accepted while the next descriptor was past the
// threshold makes no new connection: one begun then waits (its SYN is dropped, and sent again
// later), while a connection made before goes on. Once the descriptors open are down to the
// release mark, the waiting one is made, and a connection that had the listening socket's filter
// (made at the instant it went on) hears again.
void TestBoundsRules::newConnectionsWaitWhileDescriptorsRunShort()
{
    LoopbackConnection connection;
    QVERIFY(connection.open());
    const int port = connection.port;
    const Descriptor &before = connection.client;
    const Descriptor &accepted = connection.accepted;

    // Descriptors enough to bring the process down to the release mark when closed.
    std::vector<std::unique_ptr<Descriptor>> spare;
    for (int s = 0; s < 40; ++s)
        spare.push_back(std::make_unique<Descriptor>(::eventfd(0, EFD_CLOEXEC)));
    const int next = ::eventfd(0, EFD_CLOEXEC);
    ::close(next);
    // The threshold at the next descriptor: limit less two listening sockets' queues, the files.
    const int queue = 8;
    const int files = 4;
    ZuAcceptPause pause(next + 2 * (queue + 1) + files + 4, queue, files);
    QCOMPARE(pause.holdAt(), next);
    QVERIFY(ZuConnectionCaps::openDescriptors() - int(spare.size()) <= pause.releaseAt());

    QVERIFY(pause.accepted(port));
    QVERIFY(pause.holding());
    Descriptor waiting(ConnectTo(port));
    QVERIFY(!Connected(waiting.get(), 300));
    QVERIFY(pause.check() > 0);
    // The connection made before goes on.
    QCOMPARE(::send(before.get(), "x", 1, MSG_NOSIGNAL), 1L);
    QVERIFY(Readable(accepted.get(), 5000));
    char byte = 0;
    QCOMPARE(::recv(accepted.get(), &byte, 1, 0), 1L);
    // One made at the instant the filter went on has it too.
    sock_filter dropAll[] = {BPF_STMT(BPF_RET | BPF_K, 0)};
    const sock_fprog program{1, dropAll};
    QCOMPARE(::setsockopt(accepted.get(), SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program), 0);

    // Back under the mark that held them, not yet down to the release mark: still held back, so
    // that a crowd whose connections close one by one does not let itself in again at each.
    while (!spare.empty() && ZuConnectionCaps::openDescriptors() >= pause.holdAt())
        spare.pop_back();
    QVERIFY(!spare.empty());
    QVERIFY(pause.check() > 0);
    QVERIFY(pause.holding());

    spare.clear();
    QCOMPARE(pause.check(), 0);
    QVERIFY(!pause.holding());
    QCOMPARE(::send(before.get(), "y", 1, MSG_NOSIGNAL), 1L);
    QVERIFY(Readable(accepted.get(), 10000));
    // The waiting connection's SYN, sent again, gets through.
    QVERIFY(Connected(waiting.get(), 10000));
}

void TestBoundsRules::capsLeaveTheServerItsDescriptors_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("dispatchThreads");
    QTest::newRow("256, one thread") << 256 << 1;
    QTest::newRow("1,024, eight threads") << 1024 << 8;
    QTest::newRow("4,096, eight threads") << 4096 << 8;
    QTest::newRow("65,536, 32 threads") << 65536 << 32;
}

// Whatever the descriptor limit, the connections the server keeps, those on their way out, Ice's
// own descriptors (16 seen once the bounds are made) and a file for each call fit in what the
// server has left; what it keeps stays under the mark at which new connections are let in again,
// so that only those waiting to be closed ever hold them back; one address keeps half at most.
void TestBoundsRules::capsLeaveTheServerItsDescriptors()
{
    QFETCH(int, limit);
    QFETCH(int, dispatchThreads);
    // What a server holds open before its bounds are made: its log, its listening sockets, Qt's.
    const int open = 20;
    const int left = limit - open;
    const int total = ZuConnectionCaps::total(left, dispatchThreads);
    const int iceOwn = 16;
    const int going = ZuConnectionCaps::cuttingAtOnce(left);
    QVERIFY2(open + total + going + iceOwn + dispatchThreads <= limit,
             qPrintable(QStringLiteral("%1 kept, %2 on their way out").arg(total).arg(going)));
    const ZuAcceptPause pause(limit, ZuConnectionCaps::acceptQueue(limit), dispatchThreads);
    QVERIFY2(open + total <= pause.releaseAt(),
             qPrintable(QStringLiteral("%1 kept, let in again at %2").arg(total).arg(pause.releaseAt())));
    QVERIFY(ZuConnectionCaps::perAddress(total, ZuBoundsSettings::DefaultConnectionsPerAddress) <= total / 2);
    // Most of what is left is for the connections.
    QVERIFY(total >= left / 2);
}

void TestBoundsRules::smallRequestBesideARunningCallIsCovered_data()
{
    QTest::addColumn<int>("requestBytes");
    // Whether the server runs its calls in a queue of its own (its own dispatcher), where the first
    // waits, rather than on Ice's threads.
    QTest::addColumn<bool>("ownQueue");
    QTest::addColumn<bool>("covered");
    QTest::newRow("a read request") << 100 << false << true;
    QTest::newRow("the largest covered") << int(ZuBoundsSettings::CoveredMessageBytes) << false << true;
    // What the connection's own cost does not cover is charged whole, whatever runs.
    QTest::newRow("a larger one") << int(ZuBoundsSettings::CoveredMessageBytes) + 1 << false << false;
    // The server's own queue is bounded by nothing but the charge: the connection's own cost
    // covers one request in it at most, however small they are.
    QTest::newRow("a read request behind one in the server's own queue") << 100 << true << false;
}

// A reader at work sends its next request while one of its calls runs on a dispatch thread and the
// server holds all it may, overdraft and all: a request of a few hundred bytes is covered by the
// connection's own cost, as when nothing of it runs. Charged whole, it found no room and cost the
// reader its connection: the engine's transfers keep dozens of reads in flight on each connection,
// and lost theirs so while one of their answers waited for room.
void TestBoundsRules::smallRequestBesideARunningCallIsCovered()
{
    QFETCH(int, requestBytes);
    QFETCH(bool, ownQueue);
    QFETCH(bool, covered);
    if (!ZuMessageClaims::watches(ZuMessageClaims::Transport::Tcp))
        QSKIP("the process's reads are not seen: every header is charged the largest message");
    const std::int64_t mib = std::int64_t(1) << 20;
    const auto registry = std::make_shared<ZuConnectionRegistry>(SmallBudget(4));
    // A server's own dispatcher whose queue keeps the calls it is given, none of them run.
    class KeptQueue : public Ice::Dispatcher
    {
    public:
        void dispatch(const Ice::DispatcherCallPtr &call, const Ice::ConnectionPtr &) override
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(call);
        }

    private:
        std::mutex m_mutex;
        std::vector<Ice::DispatcherCallPtr> m_calls;
    };
    ZuBoundsDispatcher dispatcher(registry, ownQueue ? new KeptQueue : nullptr);

    // The reader's requests come over a socket, so that their headers are read for what they claim.
    LoopbackConnection connection;
    QVERIFY(connection.open());
    const Ice::TCPConnectionInfoPtr info = Info("127.0.0.1", 0);
    const ZuBoundedConnectionPtr reader = connection.shownTo(*registry, info);
    QVERIFY(reader);
    const Ice::ConnectionPtr shown = new ShownConnection(info);

    // A request of bytes (header included), sent and read as Ice reads it: header first.
    const auto request = [&](int bytes) {
        const QByteArray message = IceMessage(bytes);
        return ::send(connection.client.get(), message.constData(), message.size(), MSG_NOSIGNAL) == message.size()
               && ReadAsIce(connection.accepted.get(), *reader, bytes);
    };

    // The first request's call runs until let go, or waits in the server's own queue.
    std::mutex mutex;
    std::condition_variable letGo;
    bool running = false;
    bool released = false;
    class HeldCall : public Ice::DispatcherCall
    {
    public:
        explicit HeldCall(const std::function<void()> &work)
            : m_work(work)
        {
        }
        void run() override { m_work(); }

    private:
        const std::function<void()> m_work;
    };
    const Ice::DispatcherCallPtr held = new HeldCall([&] {
        std::unique_lock<std::mutex> lock(mutex);
        running = true;
        letGo.notify_all();
        letGo.wait(lock, [&] { return released; });
    });
    std::atomic<bool> done{false};
    std::thread dispatchThread([&] {
        if (request(100))
            dispatcher.dispatch(held, shown);
        done = true;
    });
    // Lets the call go and waits for its thread, however the test ends.
    struct Release
    {
        std::mutex &mutex;
        std::condition_variable &letGo;
        bool &released;
        std::thread &thread;
        ~Release()
        {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                released = true;
            }
            letGo.notify_all();
            thread.join();
        }
    } release{mutex, letGo, released, dispatchThread};
    QVERIFY(QTest::qWaitFor(
        [&] {
            const std::lock_guard<std::mutex> lock(mutex);
            return running || done;
        },
        10000));
    if (ownQueue) {
        QVERIFY(QTest::qWaitFor([&] { return done.load(); }, 10000));
        QVERIFY2(!running, "the first call ran");
    } else {
        QVERIFY2(running, "the first call did not run");
    }

    // The server holds all it may but a few bytes: one cut holds all the served may have on their
    // way out, and two readers the rest, the overdraft included (the served leave the strangers
    // their room: 1 MiB), beside the running request (100 bytes and what Ice keeps beside it).
    const std::int64_t overhead = ZuBoundedConnection::MessageOverheadBytes;
    const ZuBoundedConnectionPtr cut = Served(*registry, "127.0.1.2", 50002, 2 * mib);
    QVERIFY(cut && cut->markCutting(true));
    const std::int64_t firstBytes = 29 * mib / 10;
    const ZuBoundedConnectionPtr first = Served(*registry, "127.0.1.3", 50003, firstBytes);
    const ZuBoundedConnectionPtr second =
        Served(*registry, "127.0.1.4", 50004, 4 * mib - (100 + overhead) - (firstBytes + overhead) - overhead - 50);
    QVERIFY(first && second);

    bool refused = false;
    try {
        QVERIFY(request(requestBytes));
    } catch (const Ice::MemoryLimitException &) {
        refused = true;
    }
    QCOMPARE(refused, !covered);
}

void TestBoundsRules::messageWholeInItsSocket_data()
{
    // Whether the budget is the tiny one (else the small one), the message's size, whether its
    // connection's messages are unproven (from an address whose tricklers were cut), what of its
    // end is still to come when its header is read, and whether it is taken.
    QTest::addColumn<bool>("tiny");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("unproven");
    QTest::addColumn<int>("heldBack");
    QTest::addColumn<bool>("taken");
    // A client behind the tricklers' address writes a block of an upload at once: the socket holds
    // all of it when its header is read, so it is at work, and passes the budget by the overdraft
    // while the tricklers go. Taken for a trickler, it found no room: the engine's uploads beside a
    // crowd from their own address lost a transfer now and then so.
    QTest::newRow("unproven, written at once") << false << 32 * 1024 << true << 0 << true;
    // A peer that sends all but the last bytes of a message may trickle them: it is not at work.
    QTest::newRow("unproven, all but its last 16 bytes") << false << 32 * 1024 << true << 16 << false;
    // Nobody can go, and a block larger than the messages' half of the overdraft, in its socket
    // whole when its header is read, takes the answers' half too. Refused, it cost the upload its
    // connection: beside a crowd of TLS tricklers that kept the way out full and a crowd of readers
    // that held the rest, honest uploads lost most of their tries so.
    QTest::newRow("past the messages' overdraft, written at once") << true << 96 * 1024 << false << 0 << true;
    QTest::newRow("past the messages' overdraft, all but its last byte") << true << 96 * 1024 << false << 1 << false;
    QTest::newRow("past the messages' overdraft, all but its last 16 KiB")
        << true << 96 * 1024 << false << 16 * 1024 << false;
}

// Tricklers cut for one another's room hold all that the served may have on their way out, and
// others the budget; a client sends a block of an upload, all or all but the end of it in the
// socket when its header is read.
void TestBoundsRules::messageWholeInItsSocket()
{
    QFETCH(bool, tiny);
    QFETCH(int, bytes);
    QFETCH(bool, unproven);
    QFETCH(int, heldBack);
    QFETCH(bool, taken);
    if (!ZuMessageClaims::watches(ZuMessageClaims::Transport::Tcp))
        QSKIP("the process's reads are not seen: every header is charged the largest message");
    const auto registry = std::make_shared<ZuConnectionRegistry>(tiny ? TinyBudget() : SmallBudget(4));
    // Two on their way out, then three holding all the served may hold.
    const std::vector<ZuBoundedConnectionPtr> tricklers = Tricklers(*registry, 5, 2);
    QVERIFY(!tricklers.empty());

    LoopbackConnection connection;
    QVERIFY(connection.open());
    std::string why;
    QVERIFY(ServedThenSends(*registry, connection, Info("127.0.0.1", 0), bytes, heldBack, unproven, &why));
    QVERIFY2(why.empty() == taken, why.c_str());
    if (!taken)
        QVERIFY2(QString::fromStdString(why).endsWith(WayOutFull), why.c_str());
    for (std::size_t index = 2; index < tricklers.size(); ++index)
        QVERIFY(!tricklers[index]->cutting());
}

// Tricklers hold the served's share of the budget, a reader's answer the overdraft it took while
// the way out was full, and the way out now has room for one trickler; two would have to go for the
// budget to have room for a block of an honest upload. The block takes its share of the overdraft
// with the one trickler going. Before, nobody went for it and it was refused: the engine's uploads
// beside 600 tricklers from 100 addresses lost transfers so.
void TestBoundsRules::messageAtWorkTakesTheRoomTheWayOutLeaves()
{
    if (!ZuMessageClaims::watches(ZuMessageClaims::Transport::Tcp))
        QSKIP("the process's reads are not seen: every header is charged the largest message");
    const std::int64_t kib = 1024;
    const auto registry = std::make_shared<ZuConnectionRegistry>(TinyBudget());
    const std::vector<ZuBoundedConnectionPtr> tricklers = Tricklers(*registry, 5, 2);
    QVERIFY(!tricklers.empty());
    const ZuBoundedConnectionPtr reader = Served(*registry, "127.0.2.1", 50100, 100 * kib);
    QVERIFY(reader);
    tricklers.front()->detach();

    LoopbackConnection connection;
    QVERIFY(connection.open());
    std::string why;
    QVERIFY(ServedThenSends(*registry, connection, Info("127.0.0.1", 0), 48 * kib, 0, false, &why));
    QVERIFY2(why.empty(), why.c_str());
    // The one that had waited longest of those left went for it.
    QVERIFY(tricklers[2]->cutting());
    QVERIFY(!tricklers[3]->cutting() && !tricklers[4]->cutting());
    QVERIFY(!reader->cutting());
}

// Tricklers hold the served's share of the budget, and the way out has room for one of them. The
// one that waited longest is being closed by Ice: it cannot be cut, and goes when Ice is done with
// it. A block of an upload, larger than the overdraft it may take, needs one of them to go: the
// next goes, not the one being closed. Counted as going, that one took the way out's room, nobody
// went, and the block was refused (Ice closed a crowd's connections by the dozen, all the while).
void TestBoundsRules::closingConnectionsMakeNoRoom()
{
    if (!ZuMessageClaims::watches(ZuMessageClaims::Transport::Tcp))
        QSKIP("the process's reads are not seen: every header is charged the largest message");
    const auto registry = std::make_shared<ZuConnectionRegistry>(TinyBudget());
    const std::vector<ZuBoundedConnectionPtr> tricklers = Tricklers(*registry, 5, 2);
    QVERIFY(!tricklers.empty());
    tricklers.front()->detach();
    tricklers[2]->stateChanged(Ice::Instrumentation::ConnectionStateClosing);

    LoopbackConnection connection;
    QVERIFY(connection.open());
    std::string why;
    QVERIFY(ServedThenSends(*registry, connection, Info("127.0.0.1", 0), 96 * 1024, 0, false, &why));
    QVERIFY2(why.empty(), why.c_str());
    QVERIFY(!tricklers[2]->cutting());
    QVERIFY(tricklers[3]->cutting());
    QVERIFY(!tricklers[4]->cutting());
}

// A crowd's messages go through every one of the server's threads in turn. What one thread freed
// serves the next, so the server grows by what its threads held at once, not by that once for
// each thread: eight threads holding 32 MiB each in turn grew it by 256 MiB with a heap for each.
void TestBoundsRules::freedMemoryServesTheNextThread()
{
#ifndef __GLIBC__
    QSKIP("the heaps are the C library's own where it is not glibc");
#endif
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(TurnsVariable), QStringLiteral("8"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    bool number = false;
    const qint64 grown = child.readAllStandardOutput().trimmed().toLongLong(&number);
    QVERIFY(number);
    const qint64 turnBytes = qint64(TurnBlocks) * qint64(TurnBlockBytes);
    QVERIFY2(grown < 2 * turnBytes, qPrintable(QStringLiteral("grew by %1 MiB").arg(grown >> 20)));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(TurnsVariable))
        return TakeTurns(qEnvironmentVariableIntValue(TurnsVariable));
    QCoreApplication application(argc, argv);
    TestBoundsRules test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bounds_rules.moc"
