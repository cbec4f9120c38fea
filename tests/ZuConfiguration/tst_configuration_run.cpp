/*
 * Tests the path from an IO to bytes on a channel, using in-memory channels and a fixture site in
 * place of real ports. Read and write tasks are run directly first, then the controls that step
 * through a flow executer, then IOs that turn their script's package into a pushed task, and last
 * slots that start such an IO when a property is set. Multi-step controls work on a thread of
 * their own, so those tests poll with a deadline and watch a flag set by the executer's destructor
 * to see that the thread has let go.
 */
#include "FlowExecuter.h"
#include "SlotParam.h"
#include "ZuBytePackage.h"
#include "ZuConfigTestSite.h"
#include "ZuException.h"
#include "ZuMultiProgramControl.h"
#include "ZuReadTask.h"
#include "ZuSingleProgramControl.h"
#include "ZuTestLogCapture.h"
#include "ZuWriteTask.h"

#include <QSemaphore>
#include <QtTest>

#include <atomic>

using namespace zuconfiguration;
using namespace zutest;

namespace {

// An executer that records each step's index, first argument and time; step 0 may be held until
// released, a step may be made to fail.
class RecordingExecuter : public ZuIFlowExecuter
{
public:
    struct Call
    {
        int step;
        QString value;
        // Milliseconds since the executer was built, read once any hold is over, so for a held
        // step 0 it marks the release and not the start of the call.
        qint64 endMs;
    };

    // The flag is written from the destructor, possibly on another thread, so it must outlive the
    // executer; null means nobody watches.
    explicit RecordingExecuter(std::atomic<bool> *destroyed = nullptr) : m_destroyed(destroyed) { m_clock.start(); }
    ~RecordingExecuter() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    bool Execute(int step, const IOArguments &arguments) override
    {
        // Waits before taking the mutex: with the lock held here, Calls() would block the test
        // thread, which is the one that has to release the semaphore.
        if (step == 0 && holdFirst)
            release.acquire();
        // Throws before the append, so a failed step leaves no entry: with throwAt 1 just step 0
        // is recorded.
        if (step == throwAt)
            throw ZuException(QStringLiteral("step failed"));
        QMutexLocker locker(&m_mutex);
        m_calls.append(Call{step, arguments.isEmpty() ? QString() : arguments.first().second->ToString(),
                            m_clock.elapsed()});
        return true;
    }

    QList<Call> Calls() const
    {
        QMutexLocker locker(&m_mutex);
        return m_calls;
    }

    // This and throwAt are plain fields read on the control's thread, so set them before handing
    // the executer to a control. Steps count from 0, so the default -1 makes none fail.
    bool holdFirst = false;
    int throwAt = -1;
    QSemaphore release;

private:
    std::atomic<bool> *m_destroyed;
    QElapsedTimer m_clock;
    // Guards m_calls, which a control's thread appends to while the test thread polls Calls() for
    // a copy.
    mutable QMutex m_mutex;
    QList<Call> m_calls;
};

// Builds an argument list with one entry, a string field that owns its value; RecordingExecuter
// notes that text, which shows which step's arguments arrived.
IOArguments oneValue(const QString &text)
{
    ZuFieldPtr field(new ZuFieldOwnValueT<QJsonObject, QString, QString>(QStringLiteral("v"), text));
    return IOArguments{qMakePair(ZuIdentify(QStringLiteral(".COM1.v")), field)};
}

// A property IO whose two questions are set by the test.
class FlagIO : public ZuAPropertyIO
{
public:
    // The clock flag and the kind stay fixed, so rows of runTable differ just in these two answers
    // and in what the channel can do.
    FlagIO(bool needRequest, bool acceptResult) : m_need(needRequest), m_accept(acceptResult) {}
    bool IsClockIO() const override { return true; }
    bool IsNeedRequest() const override { return m_need; }
    bool IsAcceptResult() const override { return m_accept; }
    IOKind GetIOKind() const override { return ClockReadPropertyIO; }

private:
    bool m_need;
    bool m_accept;
};

} // namespace

class TestConfigurationRun : public QObject
{
    Q_OBJECT

private slots:
    void tasks_data();
    void tasks();
    void stepsRunOnTheirOwnThread();
    void noSteps();
    void throwingStepEndsTheRun();
    void runTable_data();
    void runTable();
    void requestPackages();
    void setRunsSlotWhichQueuesTask();
    void slotScriptsMayNotSetValues();
};

void TestConfigurationRun::tasks_data()
{
    QTest::addColumn<QString>("task");          // "write", "write+read", "bare write", "read"
    QTest::addColumn<QList<bool>>("answers");   // of Write
    QTest::addColumn<QByteArray>("reply");      // of Read ("-" for none)
    QTest::addColumn<int>("writes");
    QTest::addColumn<int>("reads");
    QTest::addColumn<QString>("outcome");       // the package's bytes, "null", or "throw:<text>"

    QTest::newRow("third send succeeds") << "write" << QList<bool>{false, false, true} << QByteArray("-") << 3 << 0
                                         << "null";
    // A reply is queued here, yet no read is expected: the follow-up must not run when its request
    // never went out.
    QTest::newRow("three sends fail") << "write+read" << QList<bool>{false, false, false} << QByteArray("r") << 3 << 0
                                      << "throw:发送命令失败";
    QTest::newRow("send then read") << "write+read" << QList<bool>{true} << QByteArray("r") << 1 << 1 << "r";
    // A write task without a package makes no Write call and still counts as success, so a
    // follow-up read, as in the next row, goes ahead.
    QTest::newRow("nothing to send") << "bare write" << QList<bool>() << QByteArray("-") << 0 << 0 << "null";
    QTest::newRow("nothing to send, then read") << "bare write+read" << QList<bool>() << QByteArray("r") << 0 << 1
                                                << "r";
    QTest::newRow("read") << "read" << QList<bool>() << QByteArray("ab") << 0 << 1 << "ab";
    QTest::newRow("read nothing") << "read" << QList<bool>() << QByteArray("-") << 0 << 1 << "throw:没有读取到包";
}

void TestConfigurationRun::tasks()
{
    QFETCH(QString, task);
    QFETCH(QList<bool>, answers);
    QFETCH(QByteArray, reply);
    QFETCH(int, writes);
    QFETCH(int, reads);
    QFETCH(QString, outcome);

    ZuMemoryChannel channel;
    channel.QueueWriteAnswers(answers);
    // "-" leaves the reply queue empty, which is what makes a read fail with its "no package"
    // text.
    if (reply != "-")
        channel.QueueReply(reply);
    const ZuIdentify ioId(QStringLiteral(".COM1.io"));
    const QSharedPointer<ZuITask> read(new ZuReadTask(ioId, ZuITask::NormalPriority));
    const QSharedPointer<ZuIPackage> request(new ZuBytePackage("req"));
    QSharedPointer<ZuITask> run;
    // The task name is taken apart by its ends: "bare write+read" starts with "bare", so the
    // package is null, and ends with "+read", so the read becomes the follow-up.
    if (task == QLatin1String("read"))
        run = read;
    else
        run.reset(new ZuWriteTask(ioId, ZuITask::NormalPriority,
                                  task.startsWith(QLatin1String("bare")) ? QSharedPointer<ZuIPackage>() : request,
                                  task.endsWith(QLatin1String("+read")) ? read : QSharedPointer<ZuITask>()));

    QSharedPointer<ZuIPackage> package;
    const QString failure = FailureOf([&] { package = run->Execute(channel); });
    // The call counts are compared before the outcome is looked at, so they are checked for
    // throwing rows too.
    QCOMPARE(channel.WriteCalls(), writes);
    QCOMPARE(channel.ReadCalls(), reads);
    if (outcome.startsWith(QLatin1String("throw:"))) {
        // Drops the six characters of "throw:" and leaves the expected exception text.
        QCOMPARE(failure, outcome.mid(6));
        return;
    }
    QCOMPARE(failure, QString());
    if (outcome == QLatin1String("null")) {
        QVERIFY(!package);
    } else {
        QVERIFY(package);
        QCOMPARE(package->ToByteArray(), outcome.toLatin1());
        QCOMPARE(package->GetIOId(), ioId);
    }
}

void TestConfigurationRun::stepsRunOnTheirOwnThread()
{
    std::atomic<bool> destroyed{false};
    // The raw pointer is kept to reach the test's own members; it is good only while a shared
    // pointer holds the executer, so it must not be used after the reset below.
    auto *executer = new RecordingExecuter(&destroyed);
    executer->holdFirst = true;
    QSharedPointer<ZuIFlowExecuter> shared(executer);

    ZuMultiProgramControl control;
    // The number in each step is its delay in milliseconds: "a" runs at once, "b" 300 ms after it.
    control.SetSteps({ProgramStep{0, oneValue(QStringLiteral("a"))}, ProgramStep{300, oneValue(QStringLiteral("b"))}});
    QCOMPARE(control.StepCount(), 2);
    // If the control ran its steps on the caller's thread, this call would never return, because
    // the release comes only after it.
    QVERIFY(control.Execute(shared)); // back while the first step is still held
    QVERIFY(executer->Calls().isEmpty());
    executer->release.release();

    QTRY_COMPARE_WITH_TIMEOUT(executer->Calls().size(), 2, 10000);
    const auto calls = executer->Calls();
    QCOMPARE(calls.at(0).step, 0);
    QCOMPARE(calls.at(0).value, QStringLiteral("a"));
    QCOMPARE(calls.at(1).step, 1);
    QCOMPARE(calls.at(1).value, QStringLiteral("b"));
    // Only a lower bound is checked, since a busy machine can stretch the pause but must not
    // shorten it.
    QVERIFY(calls.at(1).endMs - calls.at(0).endMs >= 300);

    shared.reset();
    QTRY_VERIFY_WITH_TIMEOUT(destroyed.load(), 10000); // the thread let it go and deleted itself
}

// A control that was given no steps still accepts the call, and must not keep the executer alive
// afterwards. The inner block drops the test's own reference and the control before the flag is
// awaited.
void TestConfigurationRun::noSteps()
{
    std::atomic<bool> destroyed{false};
    auto *executer = new RecordingExecuter(&destroyed);
    {
        QSharedPointer<ZuIFlowExecuter> shared(executer);
        ZuMultiProgramControl control;
        QVERIFY(control.Execute(shared));
    }
    QTRY_VERIFY_WITH_TIMEOUT(destroyed.load(), 10000);
}

void TestConfigurationRun::throwingStepEndsTheRun()
{
    ZuTestLogCapture log;
    std::atomic<bool> destroyed{false};
    auto *executer = new RecordingExecuter(&destroyed);
    executer->throwAt = 1;
    {
        QSharedPointer<ZuIFlowExecuter> shared(executer);
        ZuMultiProgramControl control;
        control.SetSteps({ProgramStep{0, oneValue("a")}, ProgramStep{0, oneValue("b")}, ProgramStep{0, oneValue("c")}});
        QVERIFY(control.Execute(shared));
        // Execute has already returned true by the time step 1 throws, so the failure can show up
        // only in the log, and the test has to wait for it there.
        QTRY_VERIFY_WITH_TIMEOUT(!log.messages(zulog::KindError).isEmpty(), 10000);
        // Read inside the block, while shared still keeps the executer alive.
        QCOMPARE(executer->Calls().size(), 1); // step 0 only
    }
    QCOMPARE(log.messages(zulog::KindError), QList<QString>{QStringLiteral("多步控制执行失败：step failed")});
    QTRY_VERIFY_WITH_TIMEOUT(destroyed.load(), 10000);

    // A one-step control passes the executer's exception on, and reports "执行失败" for false.
    ZuSingleProgramControl single;
    QCOMPARE(FailureOf([&] { single.Execute(QSharedPointer<ZuIFlowExecuter>(new RecordingExecuter)); }), QString());
    // Here the exception comes out of Execute itself, with its text unchanged, and not as a log
    // line with a prefix as for the multi-step control.
    QCOMPARE(FailureOf([&] {
                 auto *failing = new RecordingExecuter;
                 failing->throwAt = 0;
                 single.Execute(QSharedPointer<ZuIFlowExecuter>(failing));
             }),
             QStringLiteral("step failed"));
}

void TestConfigurationRun::runTable_data()
{
    QTest::addColumn<bool>("needRequest");
    QTest::addColumn<bool>("acceptResult");
    QTest::addColumn<bool>("canRead");
    QTest::addColumn<bool>("canWrite");
    QTest::addColumn<QString>("pushed"); // "write", "write+read", "read", "" or "mismatch"
    QTest::addColumn<int>("logLines");

    // Counts through the channel's abilities as two bits, 1 for read and 2 for write: 2 gives a
    // channel that can only write, tagged "-W". With four rows for each value the table has 16.
    for (int abilities = 0; abilities < 4; ++abilities) {
        const bool canRead = abilities & 1;
        const bool canWrite = abilities & 2;
        const QString tag = QStringLiteral("%1%2").arg(canRead ? "R" : "-", canWrite ? "W" : "-");
        QTest::addRow("request only, %s", qPrintable(tag))
            << true << false << canRead << canWrite << (canWrite ? "write" : "mismatch") << (canWrite ? 0 : 1);
        // Needs both abilities, and each missing one logs its own line: "--" expects 2 lines, "R-"
        // and "-W" 1, "RW" none.
        QTest::addRow("request and reply, %s", qPrintable(tag))
            << true << true << canRead << canWrite << (canWrite && canRead ? "write+read" : "mismatch")
            << int(!canRead) + int(!canWrite);
        QTest::addRow("reply only, %s", qPrintable(tag))
            << false << true << canRead << canWrite << (canRead ? "read" : "mismatch") << (canRead ? 0 : 1);
        // An IO that neither asks nor accepts is logged once and pushes nothing, whatever the
        // channel can do, and this is not an exception.
        QTest::addRow("neither, %s", qPrintable(tag)) << false << false << canRead << canWrite << "" << 1;
    }
}

void TestConfigurationRun::runTable()
{
    QFETCH(bool, needRequest);
    QFETCH(bool, acceptResult);
    QFETCH(bool, canRead);
    QFETCH(bool, canWrite);
    QFETCH(QString, pushed);
    QFETCH(int, logLines);

    ZuConfigTestSite fixture(QStringLiteral("COM1"), canRead, canWrite);
    QSharedPointer<FlagIO> io(new FlagIO(needRequest, acceptResult));
    io->SetIdentify(QStringLiteral("io"));
    // Pushes the single byte 1, which the write rows find again in the task's package.
    io->SetToPackageScript(QStringLiteral("Package.Push(1);"));
    fixture.device->AddIO(io);

    ZuTestLogCapture log;
    const QString failure = FailureOf([&] {
        io->PushTaskToChannel(*fixture.channel, QSharedPointer<ZuIProgramControl>(new ZuSingleProgramControl));
    });
    // Checked ahead of the branches because a mismatch both logs and throws, while the "neither"
    // rows log without throwing.
    QCOMPARE(log.messages(zulog::KindError).size(), logLines);
    const auto tasks = fixture.channel->PushedTasks();
    if (pushed == QLatin1String("mismatch")) {
        QCOMPARE(failure, QStringLiteral("信道能力和IO要求不匹配-->信道：.COM1IO：.COM1.io"));
        QVERIFY(tasks.isEmpty());
        return;
    }
    QCOMPARE(failure, QString());
    if (pushed.isEmpty()) {
        QVERIFY(tasks.isEmpty());
        QCOMPARE(log.messages(zulog::KindError).first(), QStringLiteral("既不接收，也不请求的IO：.COM1.io"));
        return;
    }
    QCOMPARE(tasks.size(), 1);
    const QSharedPointer<ZuITask> task = tasks.first().task;
    QCOMPARE(task->GetPriorityLevel(), ZuITask::NormalPriority);
    if (pushed == QLatin1String("read")) {
        QCOMPARE(task->GetTaskKind(), ReadTask);
        // The static cast checks nothing at run time; the task kind compared just before is what
        // justifies it.
        QCOMPARE(task.staticCast<ZuATask>()->GetIOId().ToString(), QStringLiteral(".COM1.io"));
        return;
    }
    // Gives null for any other task type, so the next check stops the test before the pointer is
    // used.
    const QSharedPointer<ZuWriteTask> write = task.dynamicCast<ZuWriteTask>();
    QVERIFY(write);
    QCOMPARE(write->GetPackage()->ToByteArray(), QByteArray("\x01", 1));
    QCOMPARE(bool(write->GetFollowUp()), pushed == QLatin1String("write+read"));
    if (write->GetFollowUp())
        QCOMPARE(write->GetFollowUp()->GetTaskKind(), ReadTask);
}

// Both IOs share one script and one property, so their packages differ only in where v comes from:
// the site's stored 3 or the call's argument 9.
void TestConfigurationRun::requestPackages()
{
    ZuConfigTestSite fixture;
    fixture.Add(IntProperty, QStringLiteral("v"), QStringLiteral("3"));
    const QString script = QStringLiteral("Package.Push(v);");
    QSharedPointer<ZuClockReadPropertyIO> clock(new ZuClockReadPropertyIO);
    clock->SetToPackageScript(script);
    QSharedPointer<ZuModifyPropertyIO> modify(new ZuModifyPropertyIO);
    modify->SetToPackageScript(script);
    fixture.device->AddIO(clock);
    fixture.device->AddIO(modify);

    const IOArguments nine{qMakePair(ZuIdentify(QStringLiteral(".COM1.v")),
                                     ZuFieldPtr(new ZuFieldOwnValueT<QJsonObject, QString, int>("v", 9)))};
    QCOMPARE(clock->CreateRequestPackage(IOArguments())->ToByteArray(), QByteArray("\x03", 1));
    // The clock-read IO ignores the argument and sends the stored 3, whereas the modify IO below
    // sends 9. Neither may change the stored value.
    QCOMPARE(clock->CreateRequestPackage(nine)->ToByteArray(), QByteArray("\x03", 1));
    QCOMPARE(modify->CreateRequestPackage(nine)->ToByteArray(), QByteArray("\x09", 1));
    QCOMPARE(fixture.Value(QStringLiteral(".COM1.v")), QStringLiteral("3"));

    // The accept script checks without setting, then sets.
    clock->SetAcceptScript(QStringLiteral("if (Package.GetSize() < 2) return false; v = Package.Get(1); return true;"));
    // The second argument asks for a check only. One byte fails the script's size test; two bytes
    // pass it, but v stays 3 until the same package is given with false, which stores its second
    // byte, 5.
    QVERIFY(!clock->AcceptResultPackage(ZuBytePackage(QByteArray("\x01", 1)), true));
    QVERIFY(clock->AcceptResultPackage(ZuBytePackage(QByteArray("\x01\x05", 2)), true));
    QCOMPARE(fixture.Value(QStringLiteral(".COM1.v")), QStringLiteral("3"));
    QVERIFY(clock->AcceptResultPackage(ZuBytePackage(QByteArray("\x01\x05", 2)), false));
    QCOMPARE(fixture.Value(QStringLiteral(".COM1.v")), QStringLiteral("5"));
    clock->SetAcceptScript(QStringLiteral("var x = 1;"));
    QVERIFY(!clock->AcceptResultPackage(ZuBytePackage(), false)); // undefined reads false
}

void TestConfigurationRun::setRunsSlotWhichQueuesTask()
{
    ZuConfigTestSite fixture;
    fixture.Add(IntProperty, QStringLiteral("Temp"), QStringLiteral("0"));
    fixture.Add(IntProperty, QStringLiteral("SetPoint"), QStringLiteral("1"));
    fixture.Add(StringProperty, QStringLiteral("Label"), QStringLiteral("x"));
    QSharedPointer<ZuModifyPropertyIO> io(new ZuModifyPropertyIO);
    io->SetIdentify(QStringLiteral("set"));
    // The order matters: the slot script's first value goes to SetPoint and its second to Label.
    io->SetPropertys({ZuIdentify(QStringLiteral(".COM1.SetPoint")), ZuIdentify(QStringLiteral(".COM1.Label"))});
    io->SetToPackageScript(QStringLiteral("Package.Push(SetPoint); Package.Push(Label.length);"));
    fixture.device->AddIO(io);
    QSharedPointer<ZuIOSlot> slot(new ZuIOSlot);
    slot->AddParam(SlotParam(QStringLiteral(".COM1.Temp"), true, false));
    // The unquoted abcd is taken as text. Setting Temp to 7 thus gives SetPoint 7 and Label
    // "abcd", and the IO's script packs 7 and the label's length, bytes 07 04.
    slot->SetScript(QStringLiteral("[Temp, abcd]"));
    io->AddSlot(slot);

    QVERIFY(fixture.site.SetPropertyValue(ZuIdentify(QStringLiteral(".COM1.Temp")), QStringLiteral("7")));
    QCOMPARE(fixture.channel->PushedTasks().size(), 1);
    QCOMPARE(fixture.channel->RunPushed(), QStringList{QString()});
    QCOMPARE(fixture.channel->Written(), QList<QByteArray>{QByteArray("\x07\x04", 2)});
    QCOMPARE(fixture.Value(QStringLiteral(".COM1.SetPoint")), QStringLiteral("1")); // values are the call's only

    // Steps: the second push comes at least 300 ms after the first, while the set has returned.
    slot->SetScript(QStringLiteral("[0: 5, a 300: Temp, bb]"));
    QVERIFY(fixture.site.SetPropertyValue(ZuIdentify(QStringLiteral(".COM1.Temp")), QStringLiteral("8")));
    // The count includes the task pushed by the first set: one from before and two from the steps.
    // That is why the gap is measured between entries 1 and 2.
    QVERIFY(fixture.channel->WaitForPushed(3, 10000));
    const auto pushed = fixture.channel->PushedTasks();
    QCOMPARE(pushed.size(), 3);
    QVERIFY(pushed.at(2).atMs - pushed.at(1).atMs >= 300);
    // Two results, not three: the task run earlier is not run again.
    QCOMPARE(fixture.channel->RunPushed(), QStringList({QString(), QString()}));
    // Skips the write already compared above.
    QCOMPARE(fixture.channel->Written().mid(1),
             QList<QByteArray>({QByteArray("\x05\x01", 2), QByteArray("\x08\x02", 2)}));
}

void TestConfigurationRun::slotScriptsMayNotSetValues()
{
    ZuConfigTestSite fixture;
    fixture.Add(IntProperty, QStringLiteral("Temp"), QStringLiteral("0"));
    QSharedPointer<ZuClockReadPropertyIO> io(new ZuClockReadPropertyIO);
    fixture.device->AddIO(io);
    QSharedPointer<ZuIOSlot> slot(new ZuIOSlot);
    slot->AddParam(SlotParam(QStringLiteral(".COM1.Temp"), true, true));
    slot->SetScript(QStringLiteral("Temp = Temp + 1;"));
    io->AddSlot(slot);
    // The set succeeds although the slot's script tries to assign Temp. Had the assignment reached
    // the site, the value read next would be 2 and not 1.
    QVERIFY(fixture.site.SetPropertyValue(ZuIdentify(QStringLiteral(".COM1.Temp")), QStringLiteral("1")));
    QCOMPARE(fixture.Value(QStringLiteral(".COM1.Temp")), QStringLiteral("1"));
}

QTEST_MAIN(TestConfigurationRun)
#include "tst_configuration_run.moc"
