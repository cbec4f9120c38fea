#include "ZuIAutoReleaseThread.h"
#include "ZuIThread.h"
#include "ZuThreadAutoEnd.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>

namespace {

// A thread whose step is given by the test.
class StepThread : public ZuIThread
{
public:
    explicit StepThread(std::function<void(StepThread &)> step = {}, bool weak = false)
        : m_step(std::move(step))
        , m_weak(weak)
    {
    }
    ~StepThread() override { EndAndWait(); }

    void RunLoop() override
    {
        ++steps;
        if (m_step)
            m_step(*this);
    }
    bool WeakSleep() const override { return m_weak; }

    bool isEndRequested() const { return _IsEnd(); }
    bool resetEnd() { return ResetEnd(); }
    void sleep(long ms, const std::function<bool()> &stop) const { _Sleep(ms, stop); }
    void wakeUp() { WakeUp(); }

    std::atomic<int> steps{0};
    std::atomic<int> endCalls{0};

    QList<QSharedPointer<ZuMutex>> End() override
    {
        ++endCalls;
        return ZuIThread::End();
    }

private:
    std::function<void(StepThread &)> m_step;
    bool m_weak;
};

class SelfDeletingThread : public ZuIAutoReleaseThread
{
public:
    void RunLoop() override { _End(); }
};

} // namespace

class TestZuThread : public QObject
{
    Q_OBJECT

private slots:
    void runsAboutTwiceASecond();
    void endDuringPauseIsSeenQuickly();
    void endAndWaitWaitsForTheRunningStep();
    void endAndWaitFromInsideTheLoop();
    void forceEndStopsSeveralThreads();
    void weakSleepRunsBackToBack();
    void sleepSlices_data();
    void sleepSlices();
    void sleepKeepsItsDeadline();
    void autoEndEndsOnce();
    void neverStartedIsDestroyedAtOnce();
    void endedBeforeRunDoesNoStep();
    void autoReleaseDeletesItself();
    void destroyRightAfterEnd();
    void runsAgainAfterReset();
    void endIsAnInterruptionRequest();
    void wakeUpEndsThePause();
};

void TestZuThread::runsAboutTwiceASecond()
{
    // Steps come 500 ms apart; a busy machine may stretch the pauses, never shorten them.
    QMutex mutex;
    QList<qint64> times;
    QElapsedTimer clock;
    clock.start();
    StepThread thread([&](StepThread &) {
        QMutexLocker locker(&mutex);
        times.append(clock.elapsed());
    });
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(thread.steps.load() >= 3, 30000);
    thread.EndAndWait();
    QMutexLocker locker(&mutex);
    for (int i = 1; i < times.size(); ++i)
        QVERIFY2(times.at(i) - times.at(i - 1) >= 490, qPrintable(QString::number(times.at(i) - times.at(i - 1))));
}

void TestZuThread::endDuringPauseIsSeenQuickly()
{
    // The 500 ms pause is cut in 10 ms slices, so ending the thread in the middle of it returns
    // long before the pause would end. A busy machine can hold up any single try, so the quickest
    // of three counts.
    qint64 quickest = std::numeric_limits<qint64>::max();
    for (int attempt = 0; attempt < 3 && quickest >= 250; ++attempt) {
        StepThread thread;
        thread.start();
        QTRY_VERIFY_WITH_TIMEOUT(thread.steps.load() >= 1, 30000);
        QThread::msleep(50); // inside the pause, unless the machine is very busy
        const int steps = thread.steps.load();
        QElapsedTimer timer;
        timer.start();
        thread.EndAndWait();
        quickest = qMin(quickest, timer.elapsed());
        QVERIFY(thread.steps.load() <= steps + 1);
    }
    QVERIFY2(quickest < 250, qPrintable(QString::number(quickest)));
}

void TestZuThread::endAndWaitWaitsForTheRunningStep()
{
    std::atomic<bool> inStep{false}, stepDone{false};
    StepThread thread([&](StepThread &) {
        inStep = true;
        QThread::msleep(300);
        stepDone = true;
    });
    thread.start();
    QTRY_VERIFY(inStep.load());
    thread.EndAndWait();
    QVERIFY(stepDone);
    QVERIFY(thread.wait(1000));
}

void TestZuThread::endAndWaitFromInsideTheLoop()
{
    StepThread thread([](StepThread &self) { self.EndAndWait(); });
    thread.start();
    QVERIFY(thread.wait(2000));
    QCOMPARE(thread.steps.load(), 1);
}

void TestZuThread::forceEndStopsSeveralThreads()
{
    const ZuForceEndFlag flag = ZuIThread::MakeForceEndFlag();
    StepThread a, b, c;
    for (StepThread *t : {&a, &b, &c}) {
        t->SetForceEnd(flag);
        t->start();
    }
    QTRY_VERIFY(a.steps >= 1 && b.steps >= 1 && c.steps >= 1);
    *flag = true;
    QVERIFY(a.wait(1000));
    QVERIFY(b.wait(1000));
    QVERIFY(c.wait(1000));
    QCOMPARE(a.endCalls.load(), 0); // their own end flags were never set
    QVERIFY(a.isEndRequested());
}

void TestZuThread::weakSleepRunsBackToBack()
{
    StepThread thread({}, true);
    thread.start();
    QThread::msleep(100);
    thread.EndAndWait();
    QVERIFY2(thread.steps > 100, qPrintable(QString::number(thread.steps)));
}

void TestZuThread::sleepSlices_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("stopChecks");
    QTest::addColumn<int>("minElapsed");
    QTest::newRow("0 ms") << 0 << 1 << 0;
    QTest::newRow("25 ms: 10, 10, 5") << 25 << 4 << 25;
    QTest::newRow("30 ms: 10, 10, 10") << 30 << 4 << 30;
}

void TestZuThread::sleepSlices()
{
    QFETCH(int, ms);
    QFETCH(int, stopChecks);
    QFETCH(int, minElapsed);

    StepThread thread;
    int checks = 0;
    QElapsedTimer timer;
    timer.start();
    thread.sleep(ms, [&checks] { ++checks; return false; });
    // One check per slice and one at the deadline; a slice that oversleeps on a busy machine
    // leaves less for the next, so there may be fewer, never more.
    QVERIFY2(checks >= 1 && checks <= stopChecks, qPrintable(QString::number(checks)));
    QVERIFY(timer.elapsed() >= minElapsed);

    // A stop function that fires ends the pause at its next check.
    checks = 0;
    thread.sleep(500, [&checks] { return ++checks == 2; });
    QCOMPARE(checks, 2);

    QVERIFY_EXCEPTION_THROWN(thread.sleep(10, std::function<bool()>()), std::bad_function_call);
}

void TestZuThread::sleepKeepsItsDeadline()
{
    // Time spent between the slices (a slow stop function here, a busy machine in real life)
    // counts against the pause: a 100 ms pause whose checks take 20 ms each makes about four
    // checks, not one per nominal 10 ms slice (eleven). A busy machine only makes fewer.
    StepThread thread;
    int checks = 0;
    QElapsedTimer timer;
    timer.start();
    thread.sleep(100, [&checks] {
        ++checks;
        QThread::msleep(20);
        return false;
    });
    QVERIFY(timer.elapsed() >= 100);
    QVERIFY2(checks <= 5, qPrintable(QString::number(checks)));
}

void TestZuThread::autoEndEndsOnce()
{
    StepThread thread;
    {
        ZuThreadAutoEnd guard(thread);
        guard.End();
        guard.End();
    }
    QCOMPARE(thread.endCalls.load(), 1);

    // A step that makes a guard on its own thread runs once.
    StepThread once([](StepThread &self) { ZuThreadAutoEnd guard(self); });
    once.start();
    QVERIFY(once.wait(2000));
    QCOMPARE(once.steps.load(), 1);
}

void TestZuThread::neverStartedIsDestroyedAtOnce()
{
    QElapsedTimer timer;
    timer.start();
    { StepThread thread; }
    QVERIFY2(timer.elapsed() < 400, qPrintable(QString::number(timer.elapsed()))); // no pause waited for
}

void TestZuThread::endedBeforeRunDoesNoStep()
{
    StepThread thread;
    thread.EndAndWait(); // before run: returns at once
    thread.start();
    QVERIFY(thread.wait(1000));
    QCOMPARE(thread.steps.load(), 0);
}

void TestZuThread::autoReleaseDeletesItself()
{
    QPointer<SelfDeletingThread> thread = new SelfDeletingThread;
    QSignalSpy destroyed(thread.data(), &QObject::destroyed);
    thread->start();
    QTRY_VERIFY(thread.isNull());
    QCOMPARE(destroyed.count(), 1);
}

void TestZuThread::destroyRightAfterEnd()
{
    // Deleting a thread the moment its loop lets go must never destroy a running QThread (Qt
    // would end the process): each destruction returns only after the thread has finished, and
    // no step runs twice.
    std::atomic<int> finished{0};
    for (int i = 0; i < 200; ++i) {
        auto thread = std::make_unique<StepThread>([](StepThread &self) { self.End(); });
        connect(thread.get(), &QThread::finished, [&finished] { ++finished; }); // direct, in the thread
        thread->start();
        if (i % 2)
            thread->End(); // ended but not waited for: the destructor still waits
        QVERIFY(thread->steps.load() <= 1);
        thread.reset();
        QCOMPARE(finished.load(), i + 1);
    }
}

void TestZuThread::runsAgainAfterReset()
{
    std::atomic<bool> hold{true};
    QMutex mutex;
    QList<qint64> times;
    QElapsedTimer clock;
    clock.start();
    StepThread thread([&](StepThread &self) {
        {
            QMutexLocker locker(&mutex);
            times.append(clock.elapsed());
        }
        while (hold && !self.isEndRequested())
            QThread::msleep(1);
    });
    thread.start();
    QTRY_COMPARE(thread.steps.load(), 1);
    QVERIFY(!thread.resetEnd()); // refused while it runs

    thread.EndAndWait(); // during the step: the loop leaves before its pause
    QVERIFY(thread.wait(2000));
    thread.start(); // ended: the loop leaves at once
    QVERIFY(thread.wait(2000));
    QCOMPARE(thread.steps.load(), 1);

    hold = false;
    QVERIFY(thread.resetEnd());
    QVERIFY(!thread.isEndRequested());
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(thread.steps.load() >= 3, 30000);
    QVERIFY(thread.isRunning());
    thread.EndAndWait();
    QVERIFY(thread.wait(2000));
    {
        // The wake-up that came with the end is not left to cut the first pause short: a whole
        // pause (a busy machine may stretch it, never shorten it).
        QMutexLocker locker(&mutex);
        const qint64 gap = times.at(2) - times.at(1);
        QVERIFY2(gap >= 490, qPrintable(QString::number(gap)));
    }

    // A shared force-end flag stays set: the thread still leaves at once.
    const ZuForceEndFlag flag = ZuIThread::MakeForceEndFlag();
    *flag = true;
    thread.SetForceEnd(flag);
    QVERIFY(thread.resetEnd());
    const int steps = thread.steps;
    thread.start();
    QVERIFY(thread.wait(2000));
    QCOMPARE(thread.steps.load(), steps);
}

void TestZuThread::endIsAnInterruptionRequest()
{
    // Work inside a step that cannot look at the end flag sees the request through QThread. (It
    // looks at nothing else: the end flag is set just before the interruption is requested, so a
    // step that also left on the flag could leave before the request.)
    std::atomic<bool> interrupted{false};
    StepThread thread([&interrupted](StepThread &) {
        const QDeadlineTimer deadline(30000);
        while (!QThread::currentThread()->isInterruptionRequested() && !deadline.hasExpired())
            QThread::msleep(1);
        interrupted = QThread::currentThread()->isInterruptionRequested();
    });
    thread.start();
    QTRY_COMPARE(thread.steps.load(), 1);
    thread.End();
    QVERIFY(thread.wait(2000));
    QVERIFY(interrupted.load());

    // Started again after a reset, the thread is not interrupted.
    interrupted = true;
    QVERIFY(thread.resetEnd());
    thread.start();
    QTRY_COMPARE(thread.steps.load(), 2);
    QVERIFY(thread.isRunning());
    QVERIFY(!thread.isInterruptionRequested());
    thread.EndAndWait();
    QVERIFY(interrupted.load());
}

void TestZuThread::wakeUpEndsThePause()
{
    // A step that pauses for a minute: woken, it goes on at once.
    std::atomic<int> paused{0};
    StepThread thread([&paused](StepThread &self) {
        self.sleep(60000, [] { return false; });
        ++paused;
        if (paused == 2)
            self.End();
    });
    thread.start();
    QTRY_COMPARE(thread.steps.load(), 1);
    thread.wakeUp();
    QTRY_COMPARE(paused.load(), 1);
    // The loop's own 500 ms pause is woken the same way, and so is the next step's pause.
    thread.wakeUp();
    thread.wakeUp();
    QTRY_COMPARE(thread.steps.load(), 2);
    thread.wakeUp();
    QVERIFY(thread.wait(5000));
    QCOMPARE(paused.load(), 2);

    // A wake-up before a pause ends that pause at once.
    StepThread idle;
    idle.wakeUp();
    QElapsedTimer timer;
    timer.start();
    idle.sleep(60000, [] { return false; });
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(TestZuThread)
#include "tst_zuthread.moc"
