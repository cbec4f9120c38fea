#include "ZuLockList.h"
#include "ZuMutex.h"
#include "ZuTestThreadState.h"

#include <QSemaphore>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Runs fn on a thread of its own; the destructor waits for it.
class Worker
{
public:
    explicit Worker(std::function<void()> fn)
        : m_thread(QThread::create([this, fn = std::move(fn)] {
            m_id = zutest::CurrentThreadId();
            m_started.release();
            fn();
        }))
    {
        m_thread->start();
    }
    ~Worker() { m_thread->wait(); }
    bool wait(int ms = 10000) { return m_thread->wait(ms); }
    bool isFinished() const { return m_thread->isFinished(); }
    // Whether fn went to sleep on a lock (a mutex, a wait condition) within the time: then it
    // cannot run past the point it waits at until the lock is given.
    bool blocks(int ms = 20000)
    {
        if (m_id == 0 && !m_started.tryAcquire(1, ms))
            return false;
        return zutest::WaitUntilWaitingOnLock(m_id, ms);
    }

private:
    std::atomic<pid_t> m_id{0};
    QSemaphore m_started;
    std::unique_ptr<QThread> m_thread;
};

} // namespace

class TestZuLocks : public QObject
{
    Q_OBJECT

private slots:
    void nestedLocksMustAllBeUndone();
    void foreignAndExtraUnlocksAreIgnored();
    void waitReturnsWhenFree();
    void tryLockNeverBlocks();
    void mutexUnderContention();
    void exclusiveLocksAreSerialised();
    void busyNameDelaysNoOtherName();
    void tryLockAndContains();
    void sharersAndWaitAll_data();
    void sharersAndWaitAll();
    void unlockRemovesOnlyOwnEntry();
    void lockListUnderContention();
};

void TestZuLocks::nestedLocksMustAllBeUndone()
{
    ZuMutex mutex;
    mutex.Lock();
    mutex.Lock();
    mutex.Lock();
    std::atomic<bool> taken{false};
    Worker other([&] {
        ZuMutexLocker locker(mutex);
        taken = true;
    });
    for (int i = 0; i < 3; ++i) {
        QVERIFY(other.blocks());
        QVERIFY(!taken);
        mutex.Unlock();
    }
    QVERIFY(other.wait());
    QVERIFY(taken);
}

void TestZuLocks::foreignAndExtraUnlocksAreIgnored()
{
    ZuMutex mutex;
    mutex.Lock();
    Worker foreign([&] { mutex.Unlock(); }); // not the holder: no change
    QVERIFY(foreign.wait());
    QVERIFY(mutex.IsHeldByCurrentThread());

    std::atomic<bool> taken{false};
    Worker blocked([&] {
        mutex.Lock();
        taken = true;
        mutex.Unlock();
        mutex.Unlock(); // an extra Unlock after the last matching one changes nothing
    });
    QVERIFY(blocked.blocks());
    QVERIFY(!taken);
    mutex.Unlock();
    QVERIFY(blocked.wait());
    QVERIFY(taken);
    QVERIFY(!mutex.IsHeldByCurrentThread());
    mutex.Lock(); // still usable
    mutex.Unlock();
}

void TestZuLocks::waitReturnsWhenFree()
{
    ZuMutex mutex;
    mutex.Wait(); // free: at once
    mutex.Lock();
    mutex.Wait(); // the holder: at once

    std::atomic<bool> returned{false};
    Worker waiter([&] {
        mutex.Wait();
        returned = true;
    });
    QVERIFY(waiter.blocks());
    QVERIFY(!returned);
    mutex.Unlock();
    QVERIFY(waiter.wait());
    QVERIFY(returned);
    QVERIFY(!mutex.IsHeldByCurrentThread()); // Wait did not take it
}

void TestZuLocks::tryLockNeverBlocks()
{
    ZuMutex mutex;
    QVERIFY(mutex.TryLock());
    QVERIFY(mutex.TryLock()); // the holder counts up
    bool otherGotIt = true;
    Worker([&] { otherGotIt = mutex.TryLock(); }).wait();
    QVERIFY(!otherGotIt);
    mutex.Unlock();
    QVERIFY(mutex.IsHeldByCurrentThread()); // one TryLock is still to be undone
    mutex.Unlock();
    Worker([&] {
        otherGotIt = mutex.TryLock();
        mutex.Unlock();
    }).wait();
    QVERIFY(otherGotIt);
}

void TestZuLocks::mutexUnderContention()
{
    ZuMutex mutex;
    long counter = 0; // guarded by mutex only
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    {
        std::vector<std::unique_ptr<Worker>> workers;
        for (int t = 0; t < 8; ++t) {
            workers.push_back(std::make_unique<Worker>([&] {
                for (int i = 0; i < 2000; ++i) {
                    ZuMutexLocker outer(mutex);
                    if (inside.fetch_add(1) != 0)
                        overlap = true;
                    {
                        ZuMutexLocker nested(mutex);
                        ++counter;
                    }
                    inside.fetch_sub(1);
                }
            }));
        }
    }
    QVERIFY(!overlap);
    QCOMPARE(counter, 8L * 2000);
}

void TestZuLocks::exclusiveLocksAreSerialised()
{
    ZuLockList list;
    QVERIFY(!list.Wait(QStringLiteral("a.txt"))); // not listed: false at once

    list.Lock(QStringLiteral("a.txt"));
    std::atomic<bool> second{false};
    Worker other([&] {
        ZuLockListLocker locker(list, QStringLiteral("a.txt"), false);
        second = true;
    });
    QVERIFY(other.blocks());
    QVERIFY(!second);

    std::atomic<bool> waited{false};
    Worker waiter([&] { waited = list.Wait(QStringLiteral("a.txt")); });
    QVERIFY(waiter.blocks());
    QVERIFY(!waited);

    list.UnLock(QStringLiteral("a.txt"));
    QVERIFY(other.wait());
    QVERIFY(waiter.wait());
    QVERIFY(second);
    QVERIFY(waited);
    QVERIFY(!list.Wait(QStringLiteral("a.txt"))); // the locker left the list as it found it
}

void TestZuLocks::busyNameDelaysNoOtherName()
{
    // One thread holds a; a second waits in Lock for a. Locks of b by a third thread must not
    // wait for a to be released.
    ZuLockList list;
    const QString a = QStringLiteral("a.txt"), b = QStringLiteral("b.txt");
    list.Lock(a);
    std::atomic<pid_t> waiterId{0};
    std::atomic<bool> waiterHasA{false};
    Worker waiter([&] {
        waiterId = zutest::CurrentThreadId();
        ZuLockListLocker locker(list, a, false);
        waiterHasA = true;
    });
    QTRY_VERIFY(waiterId != 0);
    QVERIFY(zutest::WaitUntilWaitingOnLock(waiterId));

    std::atomic<int> bTaken{0};
    Worker other([&] {
        for (int i = 0; i < 3; ++i) {
            ZuLockListLocker locker(list, b, false);
            ++bTaken;
        }
    });
    // Gives a back before the workers are waited for, also when a check fails.
    auto release = qScopeGuard([&] { list.UnLock(a); });
    QTRY_COMPARE_WITH_TIMEOUT(bTaken.load(), 3, 10000);
    QVERIFY(other.wait());
    QVERIFY(!waiterHasA);

    release.dismiss();
    list.UnLock(a);
    QVERIFY(waiter.wait());
    QVERIFY(waiterHasA);
    QVERIFY(!list.Contains(a));
    QVERIFY(!list.Contains(b));
}

void TestZuLocks::tryLockAndContains()
{
    ZuLockList list;
    const QString name = QStringLiteral("n");
    QVERIFY(!list.Contains(name));
    QVERIFY(list.TryLock(name));
    QVERIFY(list.Contains(name));
    QVERIFY(list.TryLock(name)); // its holder may take it again
    bool otherGotIt = true;
    Worker([&] { otherGotIt = list.TryLock(name); }).wait();
    QVERIFY(!otherGotIt);
    list.UnLock(name);
    QVERIFY(list.Contains(name)); // one entry is still to be given back
    list.UnLock(name);
    QVERIFY(!list.Contains(name));
    Worker([&] {
        otherGotIt = list.TryLock(name);
        list.UnLock(name);
    }).wait();
    QVERIFY(otherGotIt);
}

void TestZuLocks::sharersAndWaitAll_data()
{
    QTest::addColumn<bool>("firstReleasesFirst");
    QTest::newRow("in order") << true;
    QTest::newRow("reversed") << false;
}

void TestZuLocks::sharersAndWaitAll()
{
    QFETCH(bool, firstReleasesFirst);
    ZuLockList list;
    const QString name = QStringLiteral("shared");
    std::atomic<int> taken{0};
    std::atomic<bool> release1{false}, release2{false};
    Worker sharer1([&] {
        list.AddLock(name);
        ++taken;
        while (!release1)
            QThread::msleep(1);
        list.UnLock(name);
    });
    Worker sharer2([&] {
        list.AddLock(name);
        ++taken;
        while (!release2)
            QThread::msleep(1);
        list.UnLock(name);
    });
    QTRY_COMPARE(taken.load(), 2); // both return at once

    std::atomic<bool> allGone{false};
    Worker waiter([&] {
        list.WaitAll(name);
        allGone = true;
    });
    QVERIFY(waiter.blocks());
    (firstReleasesFirst ? release1 : release2) = true;
    QVERIFY((firstReleasesFirst ? sharer1 : sharer2).wait()); // one sharer has given its entry back
    QVERIFY(waiter.blocks());
    QVERIFY(!allGone);
    (firstReleasesFirst ? release2 : release1) = true;
    QVERIFY(waiter.wait());
    QVERIFY(allGone);
}

void TestZuLocks::unlockRemovesOnlyOwnEntry()
{
    ZuLockList list;
    const QString name = QStringLiteral("f");
    list.UnLock(name); // not listed: nothing happens

    std::atomic<bool> otherHolds{false}, release{false};
    Worker other([&] {
        list.AddLock(name);
        otherHolds = true;
        while (!release)
            QThread::msleep(1);
        list.UnLock(name);
    });
    QTRY_VERIFY(otherHolds.load());
    list.AddLock(name);
    list.UnLock(name);
    list.UnLock(name); // ours is gone; the other sharer's entry stays

    // Wait blocks while the other sharer holds its entry, and then says the name was listed.
    std::atomic<bool> stillListed{false};
    Worker probe([&] { stillListed = list.Wait(name); });
    QVERIFY(probe.blocks());
    release = true;
    QVERIFY(probe.wait());
    QVERIFY(other.wait());
    QVERIFY(stillListed);
    QVERIFY(!list.Wait(name));
}

void TestZuLocks::lockListUnderContention()
{
    ZuLockList list;
    const QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    std::atomic<int> holders[3] = {{0}, {0}, {0}};
    std::atomic<bool> overlap{false};
    {
        std::vector<std::unique_ptr<Worker>> workers;
        for (int t = 0; t < 8; ++t) {
            workers.push_back(std::make_unique<Worker>([&, t] {
                for (int i = 0; i < 300; ++i) {
                    const int n = (t + i) % 3;
                    ZuLockListLocker locker(list, names[n], false);
                    if (holders[n].fetch_add(1) != 0)
                        overlap = true;
                    holders[n].fetch_sub(1);
                }
            }));
        }
    }
    QVERIFY(!overlap);
    for (const QString &name : names)
        QVERIFY(!list.Wait(name));
}

QTEST_GUILESS_MAIN(TestZuLocks)
#include "tst_zulocks.moc"
