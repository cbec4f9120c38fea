// Channels and the work clock without a serial line: the queues and the thread of a channel kept
// in memory, the channel document and serial settings, the bridge's conversion table, the clock's
// timing and restarts, and what a work site ends when it goes.
#include "ComBridgeLoader.h"
#include "ComPortSettings.h"
#include "ZuBytePackage.h"
#include "ZuCom232Channel.h"
#include "ZuCom485Channel.h"
#include "ZuConfigTestSite.h"
#include "ZuException.h"
#include "ZuLineState.h"
#include "ZuMemoryLineChannel.h"
#include "ZuMultiProgramControl.h"
#include "ZuReadTask.h"
#include "ZuRunawayScripts.h"
#include "ZuScript.h"
#include "ZuSingleProgramControl.h"
#include "ZuTestLogCapture.h"
#include "ZuTestSupport.h"
#include "ZuWriteTask.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QScriptEngine>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QWaitCondition>
#include <QtTest>

#include <limits>
#include <memory>
#include <stdexcept>

using namespace zuconfiguration;
using namespace zutest;

namespace {

// A write task whose package carries its name, so the memory line records the order of tasks.
QSharedPointer<ZuITask> named(const QString &name, int level, const QString &ioId = QString())
{
    const QSharedPointer<ZuIPackage> package(new ZuBytePackage(name.toLatin1()));
    return QSharedPointer<ZuITask>(new ZuWriteTask(ZuIdentify(ioId.isEmpty() ? name : ioId),
                                                   ZuITask::PriorityLevel(level), package, QSharedPointer<ZuITask>()));
}

// A task that fails as it is told: a reply for an IO nobody knows, a standard exception, or
// something that is no exception class at all.
class FailingTask : public ZuATask
{
public:
    enum How { LostReply, Std, Other };
    FailingTask(const ZuIdentify &io, How how) : ZuATask(io, NormalPriority), m_how(how) {}
    QSharedPointer<ZuIPackage> Execute(ZuIChannel &) override
    {
        if (m_how == LostReply) {
            QSharedPointer<ZuIPackage> package(new ZuBytePackage(QByteArray("reply")));
            package->SetIOId(GetIOId());
            return package;
        }
        if (m_how == Std)
            throw std::runtime_error("broken");
        throw 7;
    }
    TaskKind GetTaskKind() const override { return ReadTask; }

private:
    How m_how;
};

// A work site whose clock passes are noted (start and end, milliseconds since the site was made)
// and may be made to take passMs, or to last until the clock is ended (holdPass).
class TimedSite : public ZuWorkSite
{
public:
    TimedSite() { m_clock.start(); }
    ~TimedSite() override { EndThreads(); }

    void RunWorkClock(long elapsed) override
    {
        const qint64 start = m_clock.elapsed();
        ++passesBegun;
        ZuWorkSite::RunWorkClock(elapsed);
        if (passMs > 0)
            QThread::msleep(passMs);
        if (holdPass) {
            // Until the clock is ended (at most a minute, should the test lose its way).
            const QDeadlineTimer bound(60000);
            QMutexLocker hold(&m_holdLock);
            while (!_IsEnd() && m_ended.wait(&m_holdLock, bound)) {
            }
        }
        QMutexLocker locker(&m_mutex);
        m_passes.append(qMakePair(start, m_clock.elapsed()));
    }

    // With lateWakeMs, a machine that hands the clock's thread back that late after each slice of
    // its pauses (asked before a pause and after each slice, WeakSleep costs that much). The sleep
    // is the lateness itself, which the clock must absorb, not a wait for something to happen.
    bool WeakSleep() const override
    {
        if (const int late = lateWakeMs)
            QThread::msleep(late);
        return false;
    }

    QList<QSharedPointer<ZuMutex>> End() override
    {
        const QList<QSharedPointer<ZuMutex>> mutexes = ZuWorkSite::End();
        QMutexLocker hold(&m_holdLock);
        m_ended.wakeAll();
        return mutexes;
    }

    QList<QPair<qint64, qint64>> Passes() const
    {
        QMutexLocker locker(&m_mutex);
        return m_passes;
    }

    std::atomic<int> passMs{0};
    std::atomic<bool> holdPass{false};
    std::atomic<int> passesBegun{0};
    std::atomic<int> lateWakeMs{0};

private:
    QElapsedTimer m_clock;
    mutable QMutex m_mutex;
    QList<QPair<qint64, qint64>> m_passes;
    QMutex m_holdLock;
    QWaitCondition m_ended;
};

// Device ".<channel>" on a memory line channel with count clock-read IOs "r<i>" (reply only).
QSharedPointer<ZuDevice> addClockDevice(ZuWorkSite &site, const QSharedPointer<ZuMemoryLineChannel> &channel,
                                        int count, long timeoutMs = 100)
{
    if (channel)
        site.AddChannel(channel);
    QSharedPointer<ZuDevice> device(new ZuDevice);
    device->SetChannelId(channel ? channel->GetIdentify() : ZuIdentify(QStringLiteral(".COM9")));
    device->SetTimeout(timeoutMs);
    for (int i = 0; i < count; ++i) {
        QSharedPointer<ZuClockReadPropertyIO> io(new ZuClockReadPropertyIO);
        io->SetIdentify(QStringLiteral("r%1").arg(i));
        device->AddIO(io);
    }
    site.AddDevice(device);
    return device;
}

QStringList idsOf(const QList<QSharedPointer<ZuITask>> &tasks)
{
    QStringList ids;
    for (const QSharedPointer<ZuITask> &task : tasks)
        ids.append(task.dynamicCast<ZuATask>()->GetIOId().ToString());
    return ids;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Destroys the site under watch: when that takes more than 30 s, a script run of the site never
// stops, and the program stops at once with that message instead of hanging until ctest's
// time-out (nothing could end such a run, and every later case would wait for its threads).
void DestroyWatched(std::unique_ptr<ZuWorkSite> &site)
{
    QSemaphore done;
    const std::unique_ptr<QThread> watch(QThread::create([&done] {
        if (!done.tryAcquire(1, 30000))
            qFatal("the work site did not end within 30 s: a script run does not stop");
    }));
    watch->start();
    site.reset();
    done.release();
    watch->wait();
}

} // namespace

class TestConfigurationChannel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void levelZeroFirstOnOneThread();
    void fullLevelRefusesTasks();
    void failingStepsAreLoggedOnce();
    void channelDocument();
    void conversionTable_data();
    void conversionTable();
    void lineStateFollowsWhatTheLineShowed_data();
    void lineStateFollowsWhatTheLineShowed();
    void replyInDoubt_data();
    void replyInDoubt();
    void clockFollowsTheCycle();
    void clockKeepsToItsGridWhenWokenLate();
    void clockStartsOnceAndRestarts();
    void clockSkipsWaitingIOsAndMissingChannels();
    void workSiteEndsItsThreads();
    void runawayScriptsStopAndTheSiteEnds_data();
    void runawayScriptsStopAndTheSiteEnds();

private:
    int m_threads = 0;
};

void TestConfigurationChannel::initTestCase()
{
    // The script engine starts a thread of its own the first time one is made, and keeps it; make
    // it before threads are counted.
    QScriptEngine first;
    m_threads = ThreadCount();
}

void TestConfigurationChannel::init()
{
    ZuScript::SetRunTimeLimit(ZuScript::DefaultRunTimeLimitMs);
    // A thread of the previous case may still be on its way out (a loaded machine schedules it
    // late); each case counts its own threads from the settled number.
    QTRY_COMPARE_WITH_TIMEOUT(ThreadCount(), m_threads, 30000);
}

void TestConfigurationChannel::levelZeroFirstOnOneThread()
{
    const int threadsBefore = ThreadCount();
    ZuMemoryLineChannel channel;
    QVERIFY(!channel.isRunning()); // no task, no thread
    channel.Hold();
    QVERIFY(channel.PushTask(named(QStringLiteral("first"), 1)));
    QTRY_VERIFY(channel.IsWaitingHeld());
    QCOMPARE(ThreadCount(), threadsBefore + 1);

    for (const auto &task : {named("a", 1), named("b", 0), named("c", 1), named("d", 0), named("e", 5)})
        QCOMPARE(channel.PushTask(task), task.data());
    QCOMPARE(ThreadCount(), threadsBefore + 1); // a running channel starts no second thread
    QCOMPARE(idsOf(channel.GetTasks(0)), (QStringList{"b", "d"}));
    QCOMPARE(idsOf(channel.GetTasks(1)), (QStringList{"a", "c", "e"})); // level 5 counts as 1
    QVERIFY(channel.IsTaskWaiting(ZuIdentify(QStringLiteral("c"))));
    QVERIFY(!channel.IsTaskWaiting(ZuIdentify(QStringLiteral("first")))); // taken, no longer waiting

    channel.Release();
    QTRY_COMPARE(channel.Calls(), (QStringList{"first", "b", "d", "a", "c", "e"}));
    QCOMPARE(channel.CallThreads().size(), 1);
    QVERIFY(!channel.CallThreads().contains(QThread::currentThreadId()));
    QVERIFY(!channel.IsTaskWaiting(ZuIdentify(QStringLiteral("c"))));
}

void TestConfigurationChannel::fullLevelRefusesTasks()
{
    ZuTestLogCapture log;
    ZuWorkSite site;
    QSharedPointer<ZuMemoryLineChannel> channel(new ZuMemoryLineChannel);
    const QSharedPointer<ZuDevice> device = addClockDevice(site, channel, 1);
    channel->Hold();
    QVERIFY(channel->PushTask(named(QStringLiteral("first"), 1)));
    QTRY_VERIFY(channel->IsWaitingHeld());

    for (int i = 0; i < ZuAChannel::MaxQueuedTasks; ++i)
        QVERIFY(channel->PushTask(named(QStringLiteral("t%1").arg(i), 1)));
    QVERIFY(!channel->PushTask(named(QStringLiteral("one too many"), 1)));
    QVERIFY(channel->PushTask(named(QStringLiteral("urgent"), 0))); // the other level has room
    QCOMPARE(channel->GetTasks(1).size(), ZuAChannel::MaxQueuedTasks);
    QCOMPARE(log.messages(zulog::KindError),
             QList<QString>{QStringLiteral("信道（.COM1）的任务队列已满，拒绝了IO（one too many）的任务")});

    // An IO run on the full channel fails its run.
    const QSharedPointer<ZuIIO> io = device->GetIOs().first();
    QCOMPARE(FailureOf([&] { io->PushTaskToChannel(*channel, QSharedPointer<ZuIProgramControl>(new ZuSingleProgramControl)); }),
             QStringLiteral("执行失败"));
    channel->Release();
}

void TestConfigurationChannel::failingStepsAreLoggedOnce()
{
    ZuTestLogCapture log;
    ZuMemoryLineChannel channel; // no work site: every read times out at once
    const ZuIdentify io(QStringLiteral(".X.a"));
    const auto read = [&io] { return QSharedPointer<ZuITask>(new ZuReadTask(io, ZuITask::NormalPriority)); };
    const auto failing = [&io](FailingTask::How how) { return QSharedPointer<ZuITask>(new FailingTask(io, how)); };

    for (const QSharedPointer<ZuITask> &task :
         {read(), read(), failing(FailingTask::LostReply), failing(FailingTask::Std), failing(FailingTask::Other),
          named(QStringLiteral("works"), 1, io.ToString()), read()}) {
        channel.PushTask(task);
    }
    QTRY_COMPARE(channel.Calls(), (QStringList{".X.a", ".X.a", "works", ".X.a"}));
    QTRY_COMPARE(log.messages(zulog::KindError).size(), 5);
    const QString prefix = QStringLiteral("信道（.COM1）执行失败（.X.a）：");
    QCOMPARE(log.messages(zulog::KindError), (QList<QString>{prefix + "读取Com超时", prefix + "IO丢失", prefix + "broken",
                                                            prefix + "未知错误", prefix + "读取Com超时"}));

    // The thread lives on.
    channel.PushTask(named(QStringLiteral("after"), 0));
    QTRY_COMPARE(channel.Calls().last(), QStringLiteral("after"));
}

void TestConfigurationChannel::channelDocument()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("channel.xml"));
    {
        // The queues are written as two lists "Tasks", level 0 first; a channel's settings as
        // attributes. A channel that gets no task never starts its thread.
        ZuCom485Channel channel;
        channel.SetIdentify(QStringLiteral("COM3"));
        ComPortSettings settings;
        settings.portName = QStringLiteral("/dev/ttyS3");
        settings.baudRate = 19200;
        settings.parity = QStringLiteral("E");
        settings.dataBits = 7;
        settings.stopBits = 1.5;
        settings.flowControl = ComPortSettings::SoftwareFlowControl;
        settings.timeout = 250;
        channel.SetSettings(settings);
        QVERIFY(channel.storToFile(path));
        QVERIFY(!channel.isRunning());
    }
    const QByteArray empty = readFile(path);
    for (const char *part : {"<Channel ", "ChannelKind=\"1\"", "Identify=\"COM3\"", "PortName=\"/dev/ttyS3\"",
                             "BaudRate=\"19200\"", "Parity=\"E\"", "DataBits=\"7\"", "StopBits=\"1.5\"",
                             "FlowControl=\"2\"", "Timeout=\"250\"", "<Tasks/>\n    <Tasks/>"})
        QVERIFY2(empty.contains(part), part);

    // One task on each level: each comes back in its own queue.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<Channel Identify='COM3' PortName='p'>"
               "<Tasks><TasksChild TaskKind='0' IOId='.COM3.a' PriorityLevel='0'/></Tasks>"
               "<Tasks><TasksChild TaskKind='1' IOId='.COM3.b' PriorityLevel='1'/>"
               "<TasksChild IOId='.COM3.c' PriorityLevel='7'/></Tasks></Channel>");
    file.close();
    ZuCom232Channel loaded;
    QVERIFY(loaded.loadFromFile(path));
    QCOMPARE(idsOf(loaded.GetTasks(0)), QStringList{".COM3.a"});
    QCOMPARE(idsOf(loaded.GetTasks(1)), (QStringList{".COM3.b", ".COM3.c"}));
    QCOMPARE(loaded.GetTasks(1).first()->GetTaskKind(), WriteTask);
    QVERIFY(loaded.IsTaskWaiting(ZuIdentify(QStringLiteral(".COM3.c"))));
    QVERIFY(!loaded.isRunning()); // loaded tasks wait for the first push

    // Settings the document lacks read as their defaults.
    const ComPortSettings settings = loaded.GetSettings();
    QCOMPARE(settings.portName, QStringLiteral("p"));
    QCOMPARE(settings.baudRate, 9600L);
    QCOMPARE(settings.parity, QStringLiteral("N"));
    QCOMPARE(settings.dataBits, 8);
    QCOMPARE(settings.stopBits, 1.0);
    QCOMPARE(settings.flowControl, int(ComPortSettings::NoFlowControl));
    QCOMPARE(settings.timeout, 1000L);

    // Written back: level 0 first, then level 1; read again, the same.
    const QString again = dir.filePath(QStringLiteral("again.xml"));
    QVERIFY(loaded.storToFile(again));
    const QByteArray text = readFile(again);
    QVERIFY(text.indexOf("IOId=\".COM3.a\"") < text.indexOf("</Tasks>"));
    QVERIFY(text.indexOf("IOId=\".COM3.b\"") > text.indexOf("</Tasks>"));
    ZuCom232Channel twice;
    QVERIFY(twice.loadFromFile(again));
    const QString third = dir.filePath(QStringLiteral("third.xml"));
    QVERIFY(twice.storToFile(third));
    QCOMPARE(readFile(third), text);

    // Through a work site, the kind picks the class.
    ZuWorkSite site;
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<WorkSite><Channels><ChannelsChild ChannelKind='1' Identify='A'/><ChannelsChild Identify='B'/>"
               "</Channels></WorkSite>");
    file.close();
    QVERIFY(site.LoadFromFile(path));
    QCOMPARE(site.GetChannels().size(), 2);
    QVERIFY(site.GetChannels().at(0).dynamicCast<ZuCom485Channel>());
    QVERIFY(site.GetChannels().at(1).dynamicCast<ZuCom232Channel>());
    QCOMPARE(site.FindChannel(ZuIdentify(QStringLiteral(".B")))->GetChannelKind(), Com232Channel);
}

void TestConfigurationChannel::conversionTable_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<double>("stopBits");
    QTest::addColumn<QByteArray>("expected"); // baud, parity letter, data bits, stop bits

    QTest::newRow("50, none") << 50 << "N" << 8 << 1.0 << QByteArray("110 N 8 1");
    QTest::newRow("75, odd") << 75 << "O" << 7 << 1.0 << QByteArray("110 O 7 1");
    QTest::newRow("134, even") << 134 << "E" << 6 << 2.0 << QByteArray("300 E 6 2");
    QTest::newRow("1800, mark") << 1800 << "M" << 5 << 1.5 << QByteArray("2400 M 5 2");
    QTest::newRow("9600, space") << 9600 << "S" << 8 << 1.0 << QByteArray("9600 S 8 1");
    QTest::newRow("76800") << 76800 << "N" << 8 << 1.0 << QByteArray("115200 N 8 1");
    QTest::newRow("256000") << 256000 << "N" << 8 << 1.0 << QByteArray("256000 N 8 1");
    QTest::newRow("12345, odd values") << 12345 << "X" << 9 << 3.0 << QByteArray("9600 N 8 1");
    QTest::newRow("0, empty") << 0 << "" << 0 << 0.0 << QByteArray("9600 N 8 1");
}

void TestConfigurationChannel::conversionTable()
{
    QFETCH(int, baud);
    QFETCH(QString, parity);
    QFETCH(int, dataBits);
    QFETCH(double, stopBits);
    QFETCH(QByteArray, expected);

    ComPortSettings settings;
    settings.baudRate = baud;
    settings.parity = parity;
    settings.dataBits = dataBits;
    settings.stopBits = stopBits;
    const ComBridgeArguments arguments = ComBridgeLoader::Convert(settings);
    QCOMPARE(QByteArray::number(arguments.baudRate) + ' ' + arguments.parity + ' ' + QByteArray::number(arguments.dataBits)
                 + ' ' + QByteArray::number(arguments.stopBits),
             expected);
}

void TestConfigurationChannel::lineStateFollowsWhatTheLineShowed_data()
{
    // What a line at baud showed, one letter an event: U set up, R a request left, s a byte came
    // outside a reply, d bytes were dropped before a request, 2 a second reply came, a a reply
    // stood (A: four time-outs after the failure), and a read failed at 1000 ms, having heard
    // bytes: f (its IO usually answers in 150 ms, its time-out 200 ms), n (no answer time known
    // yet, 300 ms), l (400 ms, 300 ms); or having heard nothing: t (150 ms, 200 ms). Then the
    // line's state, and the quiet the next request waits for.
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("quietMs");
    const QString inStep = QStringLiteral("URRRR");
    QTest::newRow("just set up") << 9600 << "U" << int(ZuLineState::Talking) << 20;
    QTest::newRow("just set up, 1200 baud: three characters") << 1200 << "U" << int(ZuLineState::Talking) << 25;
    QTest::newRow("four requests later") << 9600 << inStep << int(ZuLineState::InStep) << 0;
    QTest::newRow("a byte outside a reply") << 9600 << inStep + "s" << int(ZuLineState::Talking) << 20;
    QTest::newRow("more bytes than fit in the quiet") << 1200 << inStep + QString(4, QLatin1Char('s'))
                                                       << int(ZuLineState::Talking) << 50;
    QTest::newRow("a byte within 16 requests of a second reply")
        << 9600 << inStep + "2Rs" << int(ZuLineState::Talking) << 50;
    QTest::newRow("16 requests after a byte") << 9600 << inStep + "s" + QString(16, QLatin1Char('R'))
                                              << int(ZuLineState::Talking) << 20;
    QTest::newRow("16 quiet requests after a byte") << 9600 << inStep + "s" + QString(17, QLatin1Char('R'))
                                                    << int(ZuLineState::InStep) << 0;
    QTest::newRow("a read failed") << 9600 << inStep + "f" << int(ZuLineState::OutOfStep) << 170;
    QTest::newRow("a read failed, no answer time known") << 9600 << inStep + "n" << int(ZuLineState::OutOfStep) << 300;
    QTest::newRow("a read failed, its answer time past its time-out")
        << 9600 << inStep + "l" << int(ZuLineState::OutOfStep) << 300;
    QTest::newRow("a read failed, the next request left") << 9600 << inStep + "fR" << int(ZuLineState::OutOfStep) << 20;
    QTest::newRow("a read failed, then a reply stood") << 9600 << inStep + "fRa" << int(ZuLineState::InStep) << 0;
    QTest::newRow("a read failed, a byte came, then a reply stood")
        << 9600 << inStep + "fsRa" << int(ZuLineState::Talking) << 20;
    QTest::newRow("a read heard nothing: its whole time-out") << 9600 << inStep + "t" << int(ZuLineState::OutOfStep) << 200;
    QTest::newRow("a read heard nothing, then a reply stood: its reply is still owed")
        << 9600 << inStep + "tRa" << int(ZuLineState::OutOfStep) << 20;
    QTest::newRow("a read heard nothing, then a reply stood four time-outs later")
        << 9600 << inStep + "tRA" << int(ZuLineState::InStep) << 0;
    QTest::newRow("a read heard nothing, bytes dropped before a request, then a reply stood")
        << 9600 << inStep + "tdRa" << int(ZuLineState::Talking) << 20;
    QTest::newRow("a read heard nothing, a second reply, then a reply stood")
        << 9600 << inStep + "tR2fRa" << int(ZuLineState::InStep) << 0;
}

void TestConfigurationChannel::lineStateFollowsWhatTheLineShowed()
{
    QFETCH(int, baud);
    QFETCH(QString, events);
    QFETCH(int, state);
    QFETCH(int, quietMs);
    ComPortSettings settings;
    settings.baudRate = baud;
    ZuLineState line;
    for (const QChar event : events) {
        switch (event.toLatin1()) {
        case 'U': line.SetUp(ComBridgeLoader::Convert(settings)); break;
        case 'R': line.RequestSent(); break;
        case 's': line.Stray(1); break;
        case '2': line.SecondReply(); break;
        case 'd':
            line.Stray(1);
            line.DroppedBeforeRequest();
            break;
        case 'a': line.ReplyStood(1100); break;
        case 'A': line.ReplyStood(1800); break;
        case 'f': line.ReadFailed(1000, 150, 200, false); break;
        case 'n': line.ReadFailed(1000, -1, 300, false); break;
        case 'l': line.ReadFailed(1000, 400, 300, false); break;
        case 't': line.ReadFailed(1000, 150, 200, true); break;
        default: QFAIL("unknown event");
        }
    }
    QCOMPARE(int(line.Current()), state);
    QCOMPARE(line.QuietBeforeRequestMs(false), qint64(quietMs));
    // Past the write's limit only the short quiet is asked.
    QCOMPARE(line.QuietBeforeRequestMs(true), qint64(qMin(quietMs, baud < 9600 ? 25 : 20)));
}

void TestConfigurationChannel::replyInDoubt_data()
{
    // A reply on a line at baud that is in step: answerMs after the request, its IO usually
    // answering in usualMs (-1: not known yet); whole (gapMs -1) or with its last piece of
    // pieceBytes bytes gapMs after the one before, its IO's replies usually in pieces or not.
    // Then whether it is in doubt.
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("answerMs");
    QTest::addColumn<int>("usualMs");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<bool>("usuallyInPieces");
    QTest::addColumn<bool>("inDoubt");
    QTest::newRow("whole, at its usual time") << 9600 << 150 << 150 << -1 << 0 << false << false;
    QTest::newRow("whole, no usual time yet") << 9600 << 2 << -1 << -1 << 0 << false << false;
    QTest::newRow("whole, in less than half its usual time") << 9600 << 74 << 150 << -1 << 0 << false << true;
    QTest::newRow("whole, in half its usual time") << 9600 << 75 << 150 << -1 << 0 << false << false;
    QTest::newRow("whole, sooner by no more than 2 ms") << 9600 << 0 << 2 << -1 << 0 << false << false;
    QTest::newRow("whole, a fast device, sooner by more") << 9600 << 0 << 3 << -1 << 0 << false << true;
    QTest::newRow("whole, 1200 baud, in less than half its usual time") << 1200 << 12 << 25 << -1 << 0 << false
                                                                         << true;
    QTest::newRow("a byte at a time, 9600 baud") << 9600 << 150 << 150 << 1 << 1 << true << false;
    QTest::newRow("a byte at a time, 1200 baud") << 1200 << 150 << 150 << 8 << 1 << true << false;
    QTest::newRow("a byte a character late, 1200 baud") << 1200 << 150 << 150 << 16 << 1 << true << false;
    QTest::newRow("16 bytes an adapter interval apart") << 9600 << 150 << 150 << 16 << 16 << true << false;
    QTest::newRow("a byte at a time from an IO whose replies come whole") << 9600 << 150 << 150 << 1 << 1 << false
                                                                          << true;
    QTest::newRow("a byte after a pause, 9600 baud") << 9600 << 150 << 150 << 7 << 1 << true << true;
    QTest::newRow("four bytes after a pause, 9600 baud") << 9600 << 150 << 150 << 10 << 4 << true << true;
    QTest::newRow("a byte after a pause, 1200 baud") << 1200 << 150 << 150 << 34 << 1 << true << true;
}

void TestConfigurationChannel::replyInDoubt()
{
    QFETCH(int, baud);
    QFETCH(int, answerMs);
    QFETCH(int, usualMs);
    QFETCH(int, gapMs);
    QFETCH(int, pieceBytes);
    QFETCH(bool, usuallyInPieces);
    QFETCH(bool, inDoubt);
    ComPortSettings settings;
    settings.baudRate = baud;
    ZuLineState line;
    line.SetUp(ComBridgeLoader::Convert(settings));
    for (int i = 0; i < ZuLineState::RequestsAfterSetUp; ++i)
        line.RequestSent();
    QCOMPARE(line.Current(), ZuLineState::InStep);
    ZuLineState::Arrival reply;
    reply.earliestAnswerMs = answerMs;
    reply.usualAnswerMs = usualMs;
    reply.inPieces = gapMs >= 0;
    reply.atLineSpeed = gapMs < 0 || line.AtLineSpeed(gapMs, pieceBytes);
    reply.usuallyInPieces = usuallyInPieces;
    QCOMPARE(line.InDoubt(reply), inDoubt);
    // On a line that is not in step every reply is.
    line.Stray(1);
    QVERIFY(line.InDoubt(reply));
}

void TestConfigurationChannel::clockFollowsTheCycle()
{
    TimedSite site;
    site.SetCycle(100);
    QVERIFY(site.StartClock());
    QTRY_VERIFY_WITH_TIMEOUT(site.Passes().size() >= 11, 10000);
    QList<QPair<qint64, qint64>> passes = site.Passes();
    // Passes keep to the grid of their planned starts: a busy machine may make one late (the
    // pause after it is then shorter), never early.
    for (int i = 1; i < passes.size(); ++i)
        QVERIFY2(passes.at(i).first - passes.at(0).first >= i * 100 - 1, qPrintable(QString::number(i)));
    // About ten a second: ten cycles take a second, give or take a busy machine.
    QVERIFY2(passes.at(10).first - passes.at(0).first < 2000, qPrintable(QString::number(passes.at(10).first)));

    // Passes longer than the cycle follow each other without a pause.
    site.passMs = 150;
    const int before = site.Passes().size();
    QTRY_VERIFY_WITH_TIMEOUT(site.Passes().size() >= before + 6, 10000);
    passes = site.Passes().mid(before + 1);
    QList<qint64> gaps;
    for (int i = 1; i < passes.size(); ++i)
        gaps.append(passes.at(i).first - passes.at(i - 1).second);
    std::sort(gaps.begin(), gaps.end());
    QVERIFY2(gaps.at(gaps.size() / 2) < 50, qPrintable(QString::number(gaps.at(gaps.size() / 2))));

    // A cycle of 0 or less leaves 10 ms between passes.
    site.passMs = 0;
    site.SetCycle(0);
    const int zero = site.Passes().size() + 1;
    QTRY_VERIFY_WITH_TIMEOUT(site.Passes().size() >= zero + 10, 10000);
    passes = site.Passes().mid(zero);
    for (int i = 1; i < passes.size(); ++i)
        QVERIFY2(passes.at(i).first - passes.at(i - 1).second >= 9, qPrintable(QString::number(i)));
    QVERIFY(site.EndClock());
}

void TestConfigurationChannel::clockKeepsToItsGridWhenWokenLate()
{
    // Each pause here may end up to 40 ms after its due time. The next pass is due a cycle after
    // this one was due, not a cycle after the pause happened to end: what one pass is late comes
    // off the pause after it, so the passes stay on the grid of the first, each at most about
    // 40 ms behind it, and among any ten at least one is on time again. A clock that planned from
    // the end of each pause would fall 40 ms further behind with every pass (by the sixth, 240 ms).
    TimedSite site;
    site.SetCycle(100);
    site.lateWakeMs = 40;
    QVERIFY(site.StartClock());
    QTRY_VERIFY_WITH_TIMEOUT(site.Passes().size() >= 16, 30000);
    QVERIFY(site.EndClock());
    const QList<QPair<qint64, qint64>> passes = site.Passes();
    qint64 leastBehind = std::numeric_limits<qint64>::max();
    for (int i = 6; i <= 15; ++i)
        leastBehind = qMin(leastBehind, passes.at(i).first - passes.at(0).first - i * 100);
    QVERIFY2(leastBehind < 50, qPrintable(QString::number(leastBehind)));
}

void TestConfigurationChannel::clockStartsOnceAndRestarts()
{
    const int threadsBefore = ThreadCount();
    TimedSite site;
    site.SetCycle(20);
    QVERIFY(site.StartClock());
    QVERIFY(site.StartClock());
    QCOMPARE(ThreadCount(), threadsBefore + 1);
    QTRY_VERIFY(site.Passes().size() >= 2);

    QVERIFY(site.EndClock());
    QVERIFY(!site.isRunning()); // back only once the thread has finished
    const int ended = site.Passes().size();
    QTest::qWait(100);
    QCOMPARE(site.Passes().size(), ended);
    QTRY_COMPARE(ThreadCount(), threadsBefore);

    // Started again, it runs again.
    QVERIFY(site.StartClock());
    QTRY_VERIFY(site.Passes().size() >= ended + 2);
    QVERIFY(site.EndClock());
    QVERIFY(site.EndClock()); // ending an ended clock is harmless

    // Ended during a pass, the clock leaves before its pause; started again, its second pass
    // comes a whole cycle after its first (a busy machine may make it later, never earlier).
    site.SetCycle(300);
    site.holdPass = true;
    const int begun = site.passesBegun;
    QVERIFY(site.StartClock());
    QTRY_COMPARE(site.passesBegun.load(), begun + 1);
    QVERIFY(site.EndClock());
    site.holdPass = false;
    const int restarted = site.Passes().size();
    QVERIFY(site.StartClock());
    QTRY_VERIFY_WITH_TIMEOUT(site.Passes().size() >= restarted + 2, 30000);
    QVERIFY(site.EndClock());
    const QList<QPair<qint64, qint64>> passes = site.Passes();
    const qint64 gap = passes.at(restarted + 1).first - passes.at(restarted).first;
    QVERIFY2(gap >= 290, qPrintable(QString::number(gap)));
}

void TestConfigurationChannel::clockSkipsWaitingIOsAndMissingChannels()
{
    ZuTestLogCapture log;
    ZuWorkSite site;
    site.SetCycle(20);
    addClockDevice(site, QSharedPointer<ZuMemoryLineChannel>(), 1); // ".COM9": no such channel
    QSharedPointer<ZuMemoryLineChannel> channel(new ZuMemoryLineChannel);
    addClockDevice(site, channel, 2);
    channel->Hold(); // the first read holds the line; the clock goes on

    QVERIFY(site.StartClock());
    QTRY_VERIFY(channel->IsWaitingHeld());
    QTest::qWait(200); // about ten passes
    // Each clock IO waits at most once; one read is held on the line.
    QCOMPARE(idsOf(channel->GetTasks(1)), QStringList{".COM1.r1"} + QStringList{".COM1.r0"});
    // The device without channel is logged once; the device after it still ran.
    QCOMPARE(log.messages(zulog::KindError),
             QList<QString>{QStringLiteral("时钟执行IO失败（.COM9）：使用未定义的Channel")});

    channel->Release();
    QTRY_VERIFY(channel->Calls().size() >= 6);
    QVERIFY(site.EndClock());
}

void TestConfigurationChannel::workSiteEndsItsThreads()
{
    const int threadsBefore = ThreadCount();
    QSharedPointer<ZuMemoryLineChannel> channel(new ZuMemoryLineChannel);
    {
        // Deleted during a multi-step run's 5 s delay: back within a step, no later call.
        auto site = std::make_unique<ZuWorkSite>();
        const QSharedPointer<ZuDevice> device = addClockDevice(*site, channel, 1);
        QSharedPointer<ZuMultiProgramControl> steps(new ZuMultiProgramControl);
        steps->SetSteps({ProgramStep{0, IOArguments()}, ProgramStep{5000, IOArguments()}});
        const QSharedPointer<ZuIIO> io = device->GetIOs().first();
        QVERIFY(io->PushTaskToChannel(*channel, steps));
        QTRY_COMPARE(channel->Calls().size(), 1); // the first step's read (it times out)
        QCOMPARE(site->GetProgramControlThreads()->RunningCount(), 1);

        // Ending the clock leaves multi-step runs alone.
        QVERIFY(io->PushTaskToChannel(*channel, steps));
        QVERIFY(site->StartClock());
        QVERIFY(site->EndClock());
        QCOMPARE(site->GetProgramControlThreads()->RunningCount(), 2);

        QElapsedTimer timer;
        timer.start();
        site.reset();
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }
    const int calls = channel->Calls().size();
    QTRY_COMPARE(ThreadCount(), threadsBefore);
    QTest::qWait(100);
    QCOMPARE(channel->Calls().size(), calls);

    {
        // Deleted in the middle of a clock pass: the pass stops at the next IO (the running
        // request script is stopped at once). Each IO's request script takes 5 ms, so the pass
        // is long.
        auto site = std::make_unique<ZuWorkSite>();
        QSharedPointer<ZuMemoryLineChannel> slow(new ZuMemoryLineChannel);
        const QSharedPointer<ZuDevice> device = addClockDevice(*site, slow, 500);
        for (const QSharedPointer<ZuIIO> &io : device->GetIOs()) {
            io.dynamicCast<ZuClockReadPropertyIO>()->SetNeedRequest(true);
            io.dynamicCast<ZuClockReadPropertyIO>()->SetToPackageScript(
                QStringLiteral("var t = Date.now(); while (Date.now() - t < 5) {} Package.Push(1);"));
        }
        QVERIFY(site->StartClock());
        QTRY_VERIFY(!slow->Calls().isEmpty());
        site.reset();
        QVERIFY(slow->GetTasks(1).size() + slow->Calls().size() < 500); // the pass was cut short
    }
    QTRY_COMPARE(ThreadCount(), threadsBefore);
}

void TestConfigurationChannel::runawayScriptsStopAndTheSiteEnds_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("request"); // the request script (clock thread), else the accept script (channel thread)
    for (const auto &shape : RunawayScripts())
        QTest::newRow(qPrintable(QStringLiteral("accept: ") + shape.first)) << shape.second << false;
    QTest::newRow("request: empty while") << QStringLiteral("while (true) {}") << true;
    QTest::newRow("request: recursive function") << RunawayScript(QStringLiteral("recursive function")) << true;
}

void TestConfigurationChannel::runawayScriptsStopAndTheSiteEnds()
{
    QFETCH(QString, script);
    QFETCH(bool, request);
    ZuTestLogCapture log;
    ZuScript::SetRunTimeLimit(300);
    auto site = std::make_unique<ZuWorkSite>();
    // However the case ends, the site's end is waited for only so long.
    const auto watched = qScopeGuard([&site] { DestroyWatched(site); });
    site->SetCycle(50);
    QSharedPointer<ZuMemoryLineChannel> channel(new ZuMemoryLineChannel);
    const QSharedPointer<ZuDevice> device = addClockDevice(*site, channel, 1, 5000);
    const auto io = device->GetIOs().first().dynamicCast<ZuClockReadPropertyIO>();
    if (request) {
        io->SetNeedRequest(true);
        io->SetToPackageScript(script);
    } else {
        io->SetAcceptScript(script);
        for (int i = 0; i < 100; ++i)
            channel->QueueReply(QByteArray("reply"));
    }

    // Stopped at the limit and reported like any failing script, once.
    QVERIFY(site->StartClock());
    const QString stopped = QStringLiteral("执行脚本失败：运行超过300毫秒");
    QTRY_VERIFY_WITH_TIMEOUT(log.messages(zulog::KindError).join(QLatin1Char('\n')).contains(stopped), 30000);

    // The next runs may take the default 5 s; ending the site stops the one in progress at once.
    ZuScript::SetRunTimeLimit(ZuScript::DefaultRunTimeLimitMs);
    if (request) {
        // A run begun after the change, under the 5 s limit, is under way.
        const qint64 runs = ZuScript::RunsBegun();
        QTRY_VERIFY_WITH_TIMEOUT(ZuScript::RunsBegun() > runs, 30000);
    } else {
        const int reads = channel->Calls().size();
        QTRY_VERIFY_WITH_TIMEOUT(channel->Calls().size() > reads, 30000); // the next reply is being taken apart
    }
    QElapsedTimer timer;
    timer.start();
    DestroyWatched(site);
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    int failures = 0;
    for (const QString &message : log.messages(zulog::KindError))
        failures += message.contains(stopped) ? 1 : 0;
    QCOMPARE(failures, 1);
}

QTEST_GUILESS_MAIN(TestConfigurationChannel)
#include "tst_configuration_channel.moc"
