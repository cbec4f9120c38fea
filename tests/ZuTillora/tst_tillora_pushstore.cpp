// The push store and the session base: registration, lookup by login, refresh by ping, removal by
// destroy, and the reaper, with short periods or runs at chosen times. Sessions are the farm's own
// servants on an adapter of the test's communicator.
#include "ZuDatabaseHolder.h"
#include "ZuFarmPushStore.h"
#include "ZuIceSession.h"

#include <Ice/Ice.h>

#include <QtTest>

#include <atomic>
#include <memory>

using namespace tillora;

namespace {

// A session whose destroy fails as often as told before it goes.
class StubbornSession : public ZuIceSession
{
public:
    // Of the calls to destroy, the first failures ones throw. The holder is made over a null
    // pointer, as these tests need no database.
    StubbornSession(const std::string &name, const ZuFarmPushStorePtr &store, int failures)
        : ZuIceSession(name, store, std::make_shared<ZuDatabaseHolder>(nullptr))
        , m_failures(failures)
    {
    }

    // With m_failures at 1, the first call sees 1, leaves 0 and throws; the second sees 0 and goes
    // on to the base. The throw comes before the base's destroy, so a failed call leaves both the
    // servant and its store entry in place.
    void destroy(const Ice::Current &current) override
    {
        // Counted before the throw, so that failed attempts show in the count too.
        ++attempts;
        if (m_failures-- > 0)
            throw Ice::ConnectionLostException(__FILE__, __LINE__);
        ZuIceSession::destroy(current);
    }

    // Atomic, so that the test can read it whichever thread dispatches destroy.
    std::atomic<int> attempts{0};

private:
    std::atomic<int> m_failures;
};

} // namespace

// The cases share one communicator and adapter, but apart from the last each builds a store of its
// own, so entries do not carry over from one to the next. Sessions are driven through their
// proxies, as a client would, and the effect is then read from the store and from the adapter's
// servants.
class TestTilloraPushStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void registration();
    void sameNameFirstWins();
    void firstReachable_data();
    void firstReachable();
    void reapAge_data();
    void reapAge();
    void failingDestroyRetried();
    void timerReaps();
    void forgetsSessionsOfACommunicator();
    void oneStorePerProcess();

private:
    // Without an adapter the session goes on m_adapter, the only one Alive looks at.
    ServerSessionPrx Session(const ZuFarmPushStorePtr &store, const std::string &name,
                             const Ice::ObjectAdapterPtr &adapter = nullptr);
    CallbackClientPrx Callback();
    // The servant is still on the adapter.
    bool Alive(const ServerSessionPrx &session) const;

    Ice::CommunicatorPtr m_communicator;
    Ice::ObjectAdapterPtr m_adapter;
    // Goes up with each callback made and is not reset between cases, so that no two callbacks
    // share an identity.
    int m_callbacks = 0;
};

void TestTilloraPushStore::initTestCase()
{
    Ice::InitializationData data;
    // The properties must be complete before the communicator is made from them.
    data.properties = Ice::createProperties();
    // The stubborn session's failures are expected.
    data.properties->setProperty("Ice.Warn.Dispatch", "0");
    m_communicator = Ice::initialize(data);
    // No port is given, so the system picks a free one.
    m_adapter = m_communicator->createObjectAdapterWithEndpoints("PushStoreTest", "tcp -h 127.0.0.1");
    m_adapter->activate();
}

void TestTilloraPushStore::cleanupTestCase()
{
    m_communicator->destroy();
}

ServerSessionPrx TestTilloraPushStore::Session(const ZuFarmPushStorePtr &store, const std::string &name,
                                               const Ice::ObjectAdapterPtr &adapter)
{
    const Ice::ObjectAdapterPtr target = adapter ? adapter : m_adapter;
    // The identity is a fresh UUID, not the name, so two sessions of the same name can stand on
    // the adapter side by side. The unchecked cast makes no call to the new servant.
    return ServerSessionPrx::uncheckedCast(
        target->addWithUUID(new ZuIceSession(name, store, std::make_shared<ZuDatabaseHolder>(nullptr))));
}

// Making the proxy opens no connection, so nothing has to listen at its endpoint.
CallbackClientPrx TestTilloraPushStore::Callback()
{
    // Never called: only its identity counts.
    return CallbackClientPrx::uncheckedCast(
        m_communicator->stringToProxy("callback-" + std::to_string(++m_callbacks) + ":tcp -h 127.0.0.1 -p 9"));
}

bool TestTilloraPushStore::Alive(const ServerSessionPrx &session) const
{
    // Not by a ping, which would keep the session's entry young.
    return bool(m_adapter->find(session->ice_getIdentity()));
}

void TestTilloraPushStore::registration()
{
    // With a period of an hour the timer stays out of the test, and entries change only through
    // the calls below.
    const ZuFarmPushStorePtr store = new ZuFarmPushStore(IceUtil::Time::seconds(3600));
    const ServerSessionPrx session = Session(store, "甲 'a'");
    QVERIFY(store->entries().empty());

    // No entry before setCallback, and pings change nothing.
    session->ice_ping();
    QVERIFY(store->entries().empty());
    // A null callback is accepted without an error but registers nothing.
    session->setCallback(nullptr);
    QVERIFY(store->entries().empty());

    const CallbackClientPrx first = Callback();
    session->setCallback(first);
    // A second callback for the same session neither adds an entry nor replaces the first one, as
    // the identity check below shows.
    session->setCallback(Callback());
    QCOMPARE(int(store->entries().size()), 1);
    // This is a copy, so its lastSeen stays as it was while later pings change the store's own
    // entry.
    const ZuFarmPushStore::PushEntry entry = store->find("甲 'a'");
    QVERIFY(entry.callback->ice_getIdentity() == first->ice_getIdentity());
    QVERIFY(entry.session->ice_getIdentity() == session->ice_getIdentity());

    // A ping makes the entry younger.
    const IceUtil::Time seen = entry.lastSeen;
    // The comma expression pings before every look. A ping within the same clock tick as the
    // registration would not give a later time, so the pair is repeated until it does.
    QTRY_VERIFY_WITH_TIMEOUT((session->ice_ping(), store->find("甲 'a'").lastSeen > seen), 5000);

    // The name asked for is the beginning of the registered one, which shows that the whole name
    // must match. The message ends with the name that was not found.
    try {
        store->find("甲");
        QFAIL("found");
    } catch (const zuice::ZuIceException &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("没有需要的用户会话甲"));
    }

    session->destroy();
    QVERIFY(store->entries().empty());
    QVERIFY(!Alive(session));
    QVERIFY_EXCEPTION_THROWN(store->find("甲 'a'"), zuice::ZuIceException);
    // The servant is gone: a second destroy reports it.
    QVERIFY_EXCEPTION_THROWN(session->destroy(), Ice::ObjectNotExistException);
}

void TestTilloraPushStore::sameNameFirstWins()
{
    const ZuFarmPushStorePtr store = new ZuFarmPushStore(IceUtil::Time::seconds(3600));
    const ServerSessionPrx older = Session(store, "u1");
    const ServerSessionPrx newer = Session(store, "u1");
    const ServerSessionPrx other = Session(store, "u2");
    // The order of registration matters: the older session of u1 comes first, and the entry of u2
    // stands between the two of that name.
    older->setCallback(Callback());
    other->setCallback(Callback());
    newer->setCallback(Callback());
    QVERIFY(store->find("u1").session->ice_getIdentity() == older->ice_getIdentity());
    // Destroy takes out only the entry of its own session, not every entry of the name, so the
    // newer one now answers for u1.
    older->destroy();
    QVERIFY(store->find("u1").session->ice_getIdentity() == newer->ice_getIdentity());
    newer->destroy();
    QVERIFY_EXCEPTION_THROWN(store->find("u1"), zuice::ZuIceException);
    QCOMPARE(int(store->entries().size()), 1);
    other->destroy();
}

void TestTilloraPushStore::firstReachable_data()
{
    // How the first callback of the name fails (0: it answers), and whether the call then reaches
    // the second one and the first entry is dropped.
    QTest::addColumn<int>("failure");
    QTest::addColumn<bool>("reachesSecond");
    QTest::addColumn<bool>("firstDropped");

    QTest::newRow("first answers") << 0 << false << false;
    QTest::newRow("unknown to its router") << 1 << true << true;
    QTest::newRow("nothing listens") << 2 << true << true;
    // Not gone, only slow: the caller hears of it and the entry stays.
    QTest::newRow("time-out") << 3 << false << false;
}

void TestTilloraPushStore::firstReachable()
{
    QFETCH(int, failure);
    QFETCH(bool, reachesSecond);
    QFETCH(bool, firstDropped);

    const ZuFarmPushStorePtr store = new ZuFarmPushStore(IceUtil::Time::seconds(3600));
    const ServerSessionPrx older = Session(store, "u1");
    const ServerSessionPrx newer = Session(store, "u1");
    const CallbackClientPrx first = Callback();
    const CallbackClientPrx second = Callback();
    older->setCallback(first);
    newer->setCallback(second);

    // Records whom the store tried, and in what order.
    QList<Ice::Identity> called;
    bool answer = false;
    bool failed = false;
    try {
        // The function throws in place of a real call, so each kind of failure is had without a
        // network. For any callback but the first it succeeds.
        answer = store->callFirstReachable("u1", [&](const CallbackClientPrx &callback) {
            called << callback->ice_getIdentity();
            if (callback->ice_getIdentity() != first->ice_getIdentity())
                return true;
            switch (failure) {
            case 1:
                throw Ice::ObjectNotExistException(__FILE__, __LINE__);
            case 2:
                throw Ice::ConnectionRefusedException(__FILE__, __LINE__);
            case 3:
                throw Ice::InvocationTimeoutException(__FILE__, __LINE__);
            default:
                return true;
            }
        });
    } catch (const Ice::TimeoutException &) {
        // Ice's invocation time-out derives from this type. The other two failures do not, so if
        // the store let one of them through, the case would fail here.
        failed = true;
    }
    QCOMPARE(failed, failure == 3);
    QCOMPARE(answer, !failed);
    QCOMPARE(called.size(), reachesSecond ? 2 : 1);
    QVERIFY(called.first() == first->ice_getIdentity());
    QCOMPARE(int(store->entries().size()), firstDropped ? 1 : 2);
    QVERIFY(store->find("u1").callback->ice_getIdentity()
            == (firstDropped ? second : first)->ice_getIdentity());

    // With every entry gone, the store says there is nobody.
    newer->destroy();
    // This also succeeds in the rows where the first entry was dropped: losing the entry leaves
    // the session's servant on the adapter, otherwise the call would throw.
    older->destroy();
    QVERIFY_EXCEPTION_THROWN(store->callFirstReachable("u1", [](const CallbackClientPrx &) { return true; }),
                             zuice::ZuIceException);
}

void TestTilloraPushStore::reapAge_data()
{
    QTest::addColumn<qint64>("silentMs");
    QTest::addColumn<bool>("reaped");
    QTest::newRow("just seen") << qint64(0) << false;
    QTest::newRow("20 s") << qint64(20000) << false;
    QTest::newRow("exactly 45 s") << qint64(45000) << false;
    // The column counts milliseconds and cannot hold a microsecond, so -1 stands for this case and
    // is turned into the real span in reapAge.
    QTest::newRow("45 s and a microsecond") << qint64(-1) << true;
    QTest::newRow("46 s") << qint64(46000) << true;
}

void TestTilloraPushStore::reapAge()
{
    QFETCH(qint64, silentMs);
    QFETCH(bool, reaped);

    // The timer of this store never runs within the test; the reaper runs at chosen times.
    const ZuFarmPushStorePtr store = new ZuFarmPushStore(IceUtil::Time::seconds(3600), IceUtil::Time::seconds(45));
    const ServerSessionPrx session = Session(store, "silent");
    session->setCallback(Callback());
    // The span is added to the entry's own lastSeen, not to the present time, so the limit is met
    // to the microsecond: 45 s exactly is kept, 45.000001 s is reaped.
    const IceUtil::Time seen = store->find("silent").lastSeen;
    const IceUtil::Time silent =
        silentMs < 0 ? IceUtil::Time::seconds(45) + IceUtil::Time::microSeconds(1) : IceUtil::Time::milliSeconds(silentMs);
    store->reap(seen + silent);
    QCOMPARE(store->entries().empty(), reaped);
    // Reaping destroys the session itself, so the servant goes along with the entry.
    QCOMPARE(Alive(session), !reaped);
    if (!reaped)
        session->destroy();
}

void TestTilloraPushStore::failingDestroyRetried()
{
    const ZuFarmPushStorePtr store = new ZuFarmPushStore(IceUtil::Time::seconds(3600), IceUtil::Time::seconds(45));
    // The test keeps its own handle, so that attempts can still be read once the adapter has let
    // the servant go.
    const IceUtil::Handle<StubbornSession> servant = new StubbornSession("stubborn", store, 1);
    const ServerSessionPrx stubborn = ServerSessionPrx::uncheckedCast(m_adapter->addWithUUID(servant));
    const ServerSessionPrx next = Session(store, "next");
    // Registered first, so that the walk meets the failing session before the other.
    stubborn->setCallback(Callback());
    next->setCallback(Callback());
    // Both entries were seen just now, so at this time they have been silent for about 60 s, past
    // the limit of 45 s.
    const IceUtil::Time late = IceUtil::Time::now() + IceUtil::Time::seconds(60);

    // The failure is caught and the walk goes on with the next entry.
    store->reap(late);
    QCOMPARE(servant->attempts.load(), 1);
    QCOMPARE(int(store->entries().size()), 1);
    QVERIFY(store->find("stubborn").session);
    QVERIFY(!Alive(next));

    // The same time serves again, as the entry left by the failed destroy is still too old. The
    // one failure is used up, so this attempt goes through.
    store->reap(late);
    QCOMPARE(servant->attempts.load(), 2);
    QVERIFY(store->entries().empty());
    QVERIFY(!Alive(stubborn));
}

void TestTilloraPushStore::timerReaps()
{
    const ZuFarmPushStorePtr store =
        new ZuFarmPushStore(IceUtil::Time::milliSeconds(200), IceUtil::Time::milliSeconds(600));
    const ServerSessionPrx pinged = Session(store, "pinged");
    const ServerSessionPrx silent = Session(store, "silent");
    // Never given a callback, so it has no entry and the reaper does not know of it, however long
    // it is silent.
    const ServerSessionPrx unregistered = Session(store, "unregistered");
    pinged->setCallback(Callback());
    silent->setCallback(Callback());

    QElapsedTimer waited;
    waited.start();
    // A ping about every 100 ms keeps the pinged entry well below the age of 600 ms. The clock
    // ends the loop should the silent session never go.
    while (Alive(silent) && waited.elapsed() < 10000) {
        pinged->ice_ping();
        unregistered->ice_ping();
        QTest::qWait(100);
    }
    QVERIFY(!Alive(silent));
    // At least the age, give or take one period.
    QVERIFY2(waited.elapsed() >= 400, qPrintable(QString::number(waited.elapsed())));
    QVERIFY(Alive(pinged));
    QVERIFY(Alive(unregistered));
    QCOMPARE(int(store->entries().size()), 1);
    QCOMPARE(store->entries().front().name, std::string("pinged"));

    // Silent from now on, it goes as well; the one without an entry stays.
    QTRY_VERIFY_WITH_TIMEOUT(!Alive(pinged), 10000);
    QVERIFY(Alive(unregistered));
    unregistered->destroy();
}

void TestTilloraPushStore::forgetsSessionsOfACommunicator()
{
    const ZuFarmPushStorePtr store = new ZuFarmPushStore(IceUtil::Time::seconds(3600));
    const Ice::CommunicatorPtr other = Ice::initialize();
    const Ice::ObjectAdapterPtr otherAdapter = other->createObjectAdapterWithEndpoints("Other", "tcp -h 127.0.0.1");
    otherAdapter->activate();
    const ServerSessionPrx mine = Session(store, "mine");
    const ServerSessionPrx theirs = Session(store, "theirs", otherAdapter);
    mine->setCallback(Callback());
    theirs->setCallback(Callback());
    QCOMPARE(int(store->entries().size()), 2);

    // The communicator goes first, so the store has to drop the entry when the session can no
    // longer be called.
    other->destroy();
    store->removeSessionsOf(other);
    QCOMPARE(int(store->entries().size()), 1);
    QVERIFY(store->find("mine").session);
    // A null communicator matches no session and leaves the entries alone.
    store->removeSessionsOf(nullptr);
    QCOMPARE(int(store->entries().size()), 1);
    mine->destroy();
}

void TestTilloraPushStore::oneStorePerProcess()
{
    const ZuFarmPushStorePtr store = ZuFarmPushStore::instance();
    QVERIFY(store);
    // The first handle is still held here, so equal addresses mean the same living store.
    QVERIFY(store.get() == ZuFarmPushStore::instance().get());
}

QTEST_GUILESS_MAIN(TestTilloraPushStore)
#include "tst_tillora_pushstore.moc"
