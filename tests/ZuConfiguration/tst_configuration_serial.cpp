// Serial channels on real pseudo terminals: a socat pair per test, the channel on one end and a
// scripted fake device on the other. Skipped where socat is missing.
#include "SerialComBridge.h"
#include "ZuBytePackage.h"
#include "ZuComTimeoutException.h"
#include "ZuFloodingSerialDevice.h"
#include "ZuLineState.h"
#include "ZuPassNotingSite.h"
#include "ZuReadTask.h"
#include "ZuSerialTestSite.h"
#include "ZuSingleProgramControl.h"
#include "ZuTestLogCapture.h"
#include "ZuTestSupport.h"
#include "ZuWriteTask.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QScriptEngine>
#include <QSerialPort>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <ctime>
#include <memory>

using namespace zuconfiguration;
using namespace zutest;

Q_DECLARE_METATYPE(ZuFakeSerialDevice::Chunk)

namespace {

// A COM channel that notes how long each read that timed out took.
class TimedComChannel : public ZuCom232Channel
{
public:
    ~TimedComChannel() override { EndAndFinish(); }

    QSharedPointer<ZuIPackage> Read(const ZuIdentify &ioId) override
    {
        QElapsedTimer timer;
        timer.start();
        try {
            return ZuCom232Channel::Read(ioId);
        } catch (const ZuTimeoutException &) {
            QMutexLocker locker(&m_mutex);
            m_timedOut.append(timer.elapsed());
            throw;
        }
    }

    QList<qint64> TimedOut() const
    {
        QMutexLocker locker(&m_mutex);
        return m_timedOut;
    }

private:
    mutable QMutex m_mutex;
    QList<qint64> m_timedOut;
};

// A COM channel on port that counts the tasks it has run, whatever their outcome.
class StepCountingChannel : public ZuCom232Channel
{
public:
    StepCountingChannel(const QString &port, long writeTimeoutMs)
    {
        SetIdentify(QStringLiteral("COM1"));
        ComPortSettings settings;
        settings.portName = port;
        settings.timeout = writeTimeoutMs;
        SetSettings(settings);
    }
    ~StepCountingChannel() override { EndAndFinish(); }

    void RunLoop() override
    {
        const bool task = !GetTasks(0).isEmpty() || !GetTasks(1).isEmpty();
        ZuCom232Channel::RunLoop();
        steps += task;
    }

    std::atomic<int> steps{0};
};

// A clock-read IO that notes the largest package its accept script was shown.
class SizeNotingIO : public ZuClockReadPropertyIO
{
public:
    bool AcceptResultPackage(const ZuIPackage &package, bool checkOnly) override
    {
        largest = qMax(largest.load(), package.Size());
        return ZuClockReadPropertyIO::AcceptResultPackage(package, checkOnly);
    }

    std::atomic<int> largest{0};
};

// A bridge that notes each set-up: its time, the arguments, what the port then holds; and may
// refuse, or take its time over the first set-up.
class NotingBridge : public SerialComBridge
{
public:
    explicit NotingBridge(bool refuse = false, int firstSetUpMs = 0)
        : m_refuse(refuse), m_firstSetUpMs(firstSetUpMs)
    {
        m_clock.start();
    }

    bool SetCom(QSerialPort &port, const ComBridgeArguments &arguments) override
    {
        const bool set = !m_refuse && SerialComBridge::SetCom(port, arguments);
        if (m_firstSetUpMs > 0 && Times().isEmpty())
            QThread::msleep(m_firstSetUpMs);
        QMutexLocker locker(&m_mutex);
        m_times.append(m_clock.elapsed());
        m_noted = QStringLiteral("%1 %2 %3 %4 / %5 %6 %7 %8")
                      .arg(arguments.baudRate)
                      .arg(QLatin1Char(arguments.parity))
                      .arg(arguments.dataBits)
                      .arg(arguments.stopBits)
                      .arg(port.baudRate())
                      .arg(int(port.parity()))
                      .arg(int(port.dataBits()))
                      .arg(int(port.stopBits()));
        return set;
    }

    QList<qint64> Times() const
    {
        QMutexLocker locker(&m_mutex);
        return m_times;
    }

    QString Noted() const
    {
        QMutexLocker locker(&m_mutex);
        return m_noted;
    }

private:
    bool m_refuse;
    int m_firstSetUpMs;
    QElapsedTimer m_clock;
    mutable QMutex m_mutex;
    QList<qint64> m_times;
    QString m_noted;
};

// Runs the IO once, now, as a host would through a one-step control.
void runOnce(ZuWorkSite &site, const QString &ioId)
{
    const QSharedPointer<ZuIIO> io = site.FindIO(ZuIdentify(ioId));
    const QSharedPointer<ZuIChannel> channel = site.FindChannel(io->GetDevice()->GetChannelId());
    io->PushTaskToChannel(*channel, QSharedPointer<ZuIProgramControl>(new ZuSingleProgramControl));
}

QString valueOf(ZuWorkSite &site, const QString &id)
{
    return site.FindProperty(ZuIdentify(id))->GetValueString();
}

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int errorsContaining(const ZuTestLogCapture &log, const QString &text)
{
    int count = 0;
    for (const QString &message : log.messages(zulog::KindError))
        count += message.contains(text);
    return count;
}

// A COM channel that counts the requests of the test protocol ("R i") it sent whole, per IO, and
// the reads that failed.
class RequestCountingChannel : public ZuCom232Channel
{
public:
    ~RequestCountingChannel() override { EndAndFinish(); }

    QSharedPointer<ZuIPackage> Read(const ZuIdentify &ioId) override
    {
        try {
            return ZuCom232Channel::Read(ioId);
        } catch (...) {
            ++failedReads;
            throw;
        }
    }

    bool Write(const QSharedPointer<ZuIPackage> &package) const override
    {
        const bool sent = ZuCom232Channel::Write(package);
        const QByteArray bytes = sent ? package->ToByteArray() : QByteArray();
        if (bytes.size() >= 2 && bytes.at(0) == 'R') {
            QMutexLocker locker(&m_mutex);
            ++m_sent[bytes.at(1)];
        }
        return sent;
    }

    // How many requests for IO i went out.
    int Sent(int i) const
    {
        QMutexLocker locker(&m_mutex);
        return m_sent.value(i);
    }

    // How many requests went out in all.
    int Sent() const
    {
        QMutexLocker locker(&m_mutex);
        int sent = 0;
        for (const int count : m_sent)
            sent += count;
        return sent;
    }

    std::atomic<int> failedReads{0};

private:
    mutable QMutex m_mutex;
    mutable QMap<int, int> m_sent;
};

// What the test device answered, and what the IOs stored of it.
struct ExchangeLog
{
    struct Stored
    {
        int io;
        // The number of the request (of its IO) the value was stored for.
        int request;
        bool right;
    };

    QMutex mutex;
    // The value of the device's reply to each request of IO i, in the order heard.
    QMap<int, QList<int>> answers;
    int replies = 0;
    int statuses = 0;
    // Every value stored, in order; the wrong ones also as "v<i>=<stored>/<answer>" (a status
    // frame's value shows as 23130).
    QList<Stored> stored;
    QStringList wrong;

    // Notes the device's reply to the next request of IO i: its value, 1000 and the number of
    // replies so far.
    int Answer(int i)
    {
        const int value = 1000 + ++replies;
        answers[i].append(value);
        return value;
    }
};

// A clock-read IO of the test protocol (IO index) that checks each value it stores against the
// device's reply to the request its channel sent last for it: a value stored for a request it
// does not answer is wrong, whether it came before the request or not. It counts the exchanges it
// hands to its channel, and the packages of its reads that do not begin as a reply does ("V"):
// what its accept script is shown until it takes a reply, not what the channel shows it
// afterwards of the bytes that came after that reply, looking for a second one.
class CheckedReadIO : public ZuClockReadPropertyIO
{
public:
    void Check(const QSharedPointer<RequestCountingChannel> &channel, const QSharedPointer<ExchangeLog> &log, int index)
    {
        m_channel = channel;
        m_log = log;
        m_index = index;
    }
    // Storing a value takes ms more, as when slots run on it.
    void SetStoreMs(int ms) { m_storeMs = ms; }

    bool PushTaskToChannel(ZuIChannel &channel, const QSharedPointer<ZuIProgramControl> &control) const override
    {
        const bool pushed = ZuClockReadPropertyIO::PushTaskToChannel(channel, control);
        pushes += pushed;
        return pushed;
    }

    bool AcceptResultPackage(const ZuIPackage &package, bool checkOnly) override
    {
        if (checkOnly && !m_taken && package.Size() > 0 && package.ToByteArray().at(0) != 'V')
            ++wrongStarts;
        const bool accepted = ZuClockReadPropertyIO::AcceptResultPackage(package, checkOnly);
        m_taken = checkOnly && (m_taken || accepted);
        if (accepted && !checkOnly && m_storeMs > 0)
            QThread::msleep(m_storeMs);
        if (accepted && !checkOnly && m_log) {
            const int value = GetDevice()->FindProperty(GetPropertys().first())->GetValueString().toInt();
            const int request = m_channel->Sent(m_index);
            QMutexLocker locker(&m_log->mutex);
            const int answer = m_log->answers.value(m_index).value(request - 1, -1);
            m_log->stored.append({m_index, request, value == answer});
            if (value != answer)
                m_log->wrong.append(QStringLiteral("v%1=%2/%3").arg(m_index).arg(value).arg(answer));
        }
        return accepted;
    }

    std::atomic<int> wrongStarts{0};
    mutable std::atomic<int> pushes{0};

private:
    QSharedPointer<RequestCountingChannel> m_channel;
    QSharedPointer<ExchangeLog> m_log;
    int m_index = 0;
    int m_storeMs = 0;
    // The channel's thread only: the read has been taken (until the value is stored).
    bool m_taken = false;
};

// Adds to site channel and, on it, a device (its time-out timeoutMs) polled by ios clock-read IOs
// as AddPolledDevice does, each IO checking what it stores against log.
QList<QSharedPointer<CheckedReadIO>> addCheckedDevice(ZuAWorkSite &site,
                                                      const QSharedPointer<RequestCountingChannel> &channel, int ios,
                                                      long timeoutMs, const QSharedPointer<ExchangeLog> &log)
{
    QList<QSharedPointer<CheckedReadIO>> reads;
    AddPolledDeviceOf<CheckedReadIO>(site, channel, ios, timeoutMs, &reads);
    for (int i = 1; i <= ios; ++i)
        reads.at(i - 1)->Check(channel, log, i);
    return reads;
}

// The fake device answers "R i" for ios IOs, each reply with a new value, and from its request
// number trailFrom on follows every reply gapMs later with trailer.
QSharedPointer<ExchangeLog> trailReplies(ZuFakeSerialDevice &device, int ios, const QByteArray &trailer, int gapMs,
                                         int trailFrom)
{
    const auto log = QSharedPointer<ExchangeLog>::create();
    for (int i = 1; i <= ios; ++i) {
        device.SetReply(ReadRequest(i), [log, i, trailer, gapMs, trailFrom](const QByteArray &) {
            QMutexLocker locker(&log->mutex);
            QList<ZuFakeSerialDevice::Chunk> reply{{0, ValueReply(i, log->Answer(i))}};
            if (log->replies >= trailFrom)
                reply.append({gapMs, trailer});
            return reply;
        });
    }
    return log;
}

// A COM channel "COM1" on port at baudRate with the write time-out writeTimeoutMs (0: the
// default), counting its requests. The pty passes bytes on at no speed of its own; the line's
// speed sets the quiet a request waits for (20 ms, three characters at 1200 baud: 25 ms).
QSharedPointer<RequestCountingChannel> makeComChannelAt(const QString &port, int baudRate, int writeTimeoutMs)
{
    const QSharedPointer<RequestCountingChannel> channel(new RequestCountingChannel);
    channel->SetIdentify(QStringLiteral("COM1"));
    ComPortSettings settings;
    settings.portName = port;
    settings.baudRate = baudRate;
    settings.timeout = writeTimeoutMs;
    channel->SetSettings(settings);
    return channel;
}

int heardOf(const ZuFakeSerialDevice &device, int ios)
{
    int heard = 0;
    for (int i = 1; i <= ios; ++i)
        heard += device.Heard(ReadRequest(i));
    return heard;
}

// Checks that the reads channel lost are reported and few: every error logged is one of the texts
// allowed, and at most one exchange in eight of those that went out was lost (at least three may
// be). A channel that lost a read to every stray byte would lose most of them.
QString lostReads(const RequestCountingChannel &channel, const ZuTestLogCapture &log, const QStringList &allowed)
{
    const QList<QString> errors = log.messages(zulog::KindError);
    const int lost = channel.failedReads;
    const int sent = channel.Sent();
    if (lost > qMax(3, sent / 8) || (lost > 0 && errors.isEmpty()))
        return QStringLiteral("%1 of %2 reads lost: %3").arg(lost).arg(sent).arg(errors.join(QLatin1Char('\n')));
    for (const QString &error : errors) {
        const bool known = std::any_of(allowed.begin(), allowed.end(), [&error](const QString &text) {
            return error.contains(text);
        });
        if (!known)
            return error;
    }
    return QString();
}

// The values stored for a request they do not answer, as "v<i>=<stored>/<answer>".
QString wrongValues(ExchangeLog &log)
{
    QMutexLocker locker(&log.mutex);
    return log.wrong.join(QLatin1Char(' '));
}

// The value of the status frames a device sends unasked: never one of its replies.
constexpr int kStatusValue = 0x5A5A;

// The accept script of IO i that takes the first whole reply "V i hi lo ;" wherever it starts in
// what came, as a script that skips noise before a frame does.
QString scanningAcceptScript(int i)
{
    return QStringLiteral("for (var at = 0; at + 4 < Package.GetSize(); ++at) {\n"
                          "    if (Package.Get(at) == 86 && Package.Get(at + 1) == %1 && Package.Get(at + 4) == 59) {\n"
                          "        v%1 = Package.Get(at + 2) * 256 + (Package.Get(at + 3) & 0xFF);\n"
                          "        return true;\n"
                          "    }\n"
                          "}\n"
                          "return false;")
        .arg(i);
}

// What an accept script that refuses garbage the usual way puts before its checks: a throw on a
// wrong first byte.
const QString kRefuseBadStart =
    QStringLiteral("if (Package.GetSize() > 0 && Package.Get(0) != 86) throw 'bad start byte';\n");

// The device answers "R i" for ios IOs replyMs after the request, each reply with a new value,
// and from its reply number statusFrom on follows each reply with a status frame that reads as a
// reply to the next IO (value kStatusValue), sent in two pieces as a USB adapter hands a frame
// on: its first 1 to 4 bytes (in turn) 2 ms after the reply, the rest gapMs later. With leader,
// the frame is as many bytes of a leader and then the whole reply-shaped frame.
QSharedPointer<ExchangeLog> statusAfterReplies(ZuFakeSerialDevice &device, int ios, int replyMs, int gapMs, bool leader,
                                               int statusFrom)
{
    const auto log = QSharedPointer<ExchangeLog>::create();
    for (int i = 1; i <= ios; ++i) {
        device.SetReply(ReadRequest(i), [log, i, ios, replyMs, gapMs, leader, statusFrom](const QByteArray &) {
            QMutexLocker locker(&log->mutex);
            QList<ZuFakeSerialDevice::Chunk> reply{{replyMs, ValueReply(i, log->Answer(i))}};
            if (log->replies >= statusFrom) {
                const int first = log->statuses++ % 4 + 1;
                const QByteArray frame = ValueReply(i % ios + 1, kStatusValue);
                const QByteArray status = leader ? QByteArray(first, '#') + frame : frame;
                reply.append({2, status.left(first), true});
                reply.append({gapMs, status.mid(first), true});
            }
            return reply;
        });
    }
    return log;
}

} // namespace

class TestConfigurationSerial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void replyInChunks();
    void silenceTimesOut();
    void garbageAfterTimeOutSpoilsNothing();
    void floodIsBounded();
    void heldRepliesAfterFloodAreNotTaken();
    void endlessFloodIsReportedOnce();
    void strayBytesCostNoExchange_data();
    void strayBytesCostNoExchange();
    void strayBytesOnATrustedLineCostOneExchange_data();
    void strayBytesOnATrustedLineCostOneExchange();
    void oneSlipCostsAtMostOneValue_data();
    void oneSlipCostsAtMostOneValue();
    void statusFrameIsNeverAReply_data();
    void statusFrameIsNeverAReply();
    void bytesAfterAReply_data();
    void bytesAfterAReply();
    void lateReplyIsStillRead_data();
    void lateReplyIsStillRead();
    void emptyWriteIsFalse();
    void heldLineBoundsTheWrite();
    void bridgeSetsTheLineUp();
    void missingPortIsTriedOnceASecond_data();
    void missingPortIsTriedOnceASecond();
    void silentDeviceDoesNotStopTheOthers();
    void documentRunsEndToEnd();
    void deletedDuringReadTimeOut();
    void killedWhileStoring();

private:
    // A line of this test: socat started, fake device listening.
    ZuSerialLine &Line(int n = 1);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::unique_ptr<ZuSerialLine>> m_lines;
};

void TestConfigurationSerial::initTestCase()
{
    if (!ZuSocatPair::Available())
        QSKIP("socat is not installed");
    // The script engine starts a thread of its own the first time one is made, and keeps it.
    QScriptEngine first;
}

void TestConfigurationSerial::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestConfigurationSerial::cleanup()
{
    m_lines.clear();
    m_dir.reset();
}

ZuSerialLine &TestConfigurationSerial::Line(int n)
{
    while (int(m_lines.size()) < n) {
        m_lines.emplace_back(new ZuSerialLine(m_dir->filePath(QStringLiteral("line%1").arg(m_lines.size() + 1))));
        if (!m_lines.back()->Open())
            qFatal("socat pair did not start");
    }
    return *m_lines.at(n - 1);
}

void TestConfigurationSerial::replyInChunks()
{
    ZuTestLogCapture log;
    ZuSerialLine &line = Line();
    ZuWorkSite site;
    AddSerialDevice(site, MakeComChannel(1, line.Port()), 1, 2000);
    // The reply comes in three chunks; later bytes are not part of it.
    line.device.SetReply(ReadRequest(1), QList<ZuFakeSerialDevice::Chunk>{
                                             {0, "V\x01"}, {60, QByteArray(1, '\0')}, {60, "\x2a;"}, {400, ValueReply(1, 7)}});
    runOnce(site, QStringLiteral(".COM1.read"));
    QTRY_COMPARE(valueOf(site, QStringLiteral(".COM1.value")), QStringLiteral("42"));
    // The trailing reply arrives, and nobody reads it as a value.
    QTRY_VERIFY(line.PendingAtPort() >= ValueReply(1, 7).size());
    QCOMPARE(valueOf(site, QStringLiteral(".COM1.value")), QStringLiteral("42"));
    QCOMPARE(log.messages(zulog::KindError), QList<QString>());

    // The next exchange drops the stale bytes before it writes.
    AnswerWith(line.device, 1, 300);
    runOnce(site, QStringLiteral(".COM1.read"));
    QTRY_COMPARE(valueOf(site, QStringLiteral(".COM1.value")), QStringLiteral("300"));
}

void TestConfigurationSerial::silenceTimesOut()
{
    ZuTestLogCapture log;
    ZuSerialLine &line = Line();
    ZuWorkSite site;
    QSharedPointer<TimedComChannel> channel(new TimedComChannel);
    channel->SetIdentify(QStringLiteral("COM1"));
    ComPortSettings settings;
    settings.portName = line.Port();
    channel->SetSettings(settings);
    AddSerialDevice(site, channel, 1, 300);
    line.device.SetSilent(true);

    // Let the line be set up first, so that only the reads are timed.
    AnswerWith(line.device, 1, 1);
    line.device.SetSilent(false);
    runOnce(site, QStringLiteral(".COM1.read"));
    QTRY_COMPARE(valueOf(site, QStringLiteral(".COM1.value")), QStringLiteral("1"));
    line.device.SetSilent(true);

    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    for (int i = 1; i <= 3; ++i) {
        runOnce(site, QStringLiteral(".COM1.read"));
        QTRY_COMPARE(channel->TimedOut().size(), i);
    }
    const double cpu = cpuSeconds() - cpuBefore;
    const QList<qint64> times = channel->TimedOut();
    const qint64 best = *std::min_element(times.begin(), times.end());
    QVERIFY2(best >= 300 && best <= 350, qPrintable(QString::number(best)));
    // Waiting for a reply costs next to no processor time.
    QVERIFY2(cpu < 0.3 * wall.elapsed() / 1000.0, qPrintable(QStringLiteral("%1 s of %2 ms").arg(cpu).arg(wall.elapsed())));
    // Logged once, not once a read.
    QCOMPARE(log.messages(zulog::KindError),
             QList<QString>{QStringLiteral("信道（.COM1）执行失败（.COM1.read）：读取Com超时")});
    QCOMPARE(valueOf(site, QStringLiteral(".COM1.value")), QStringLiteral("1"));
}

void TestConfigurationSerial::garbageAfterTimeOutSpoilsNothing()
{
    ZuTestLogCapture log;
    ZuSerialLine &line = Line();
    ZuWorkSite site;
    AddSerialDevice(site, MakeComChannel(1, line.Port()), 1, 300);
    const QByteArray garbage("garbage!V\x01");
    line.device.SetReply(ReadRequest(1), QList<ZuFakeSerialDevice::Chunk>{{450, garbage}});
    runOnce(site, QStringLiteral(".COM1.read"));
    QTRY_COMPARE(errorsContaining(log, QStringLiteral("读取Com超时")), 1);
    // The garbage has come, after the time-out, and waits at the channel's end (socat passes it
    // on some time after the device wrote it): the next exchange must not take it for its reply.
    QTRY_VERIFY(line.PendingAtPort() >= garbage.size());

    AnswerWith(line.device, 1, 7);
    runOnce(site, QStringLiteral(".COM1.read"));
    QTRY_COMPARE(valueOf(site, QStringLiteral(".COM1.value")), QStringLiteral("7"));
    QCOMPARE(log.messages(zulog::KindError).size(), 1);
}

void TestConfigurationSerial::floodIsBounded()
{
    ZuTestLogCapture log;
    ZuSerialLine &line = Line();
    ZuWorkSite site;
    const QSharedPointer<ZuCom232Channel> channel = MakeComChannel(1, line.Port());
    site.AddChannel(channel);
    QSharedPointer<ZuDevice> device(new ZuDevice);
    device->SetChannelId(channel->GetIdentify());
    device->SetTimeout(20000);
    QSharedPointer<SizeNotingIO> io(new SizeNotingIO);
    io->SetIdentify(QStringLiteral("read"));
    io->SetNeedRequest(true);
    io->SetToPackageScript(QStringLiteral("Package.Push(82); Package.Push(1);"));
    io->SetAcceptScript(QStringLiteral("return Package.GetSize() > 0 && Package.Get(0) == 86;"));
    device->AddIO(io);
    site.AddDevice(device);

    line.device.SetReply(ReadRequest(1), QList<ZuFakeSerialDevice::Chunk>{{0, QByteArray(1024 * 1024, 'x')}});
    runOnce(site, QStringLiteral(".COM1.read"));
    QTRY_COMPARE_WITH_TIMEOUT(log.messages(zulog::KindError),
                              QList<QString>{QStringLiteral("信道（.COM1）执行失败（.COM1.read）：接收数据过长")}, 15000);
    QVERIFY(io->largest > 0);
    QVERIFY2(io->largest <= ZuAComChannel::MaxReceivedBytes, qPrintable(QString::number(io->largest)));
}

void TestConfigurationSerial::heldRepliesAfterFloodAreNotTaken()
{
    // The device answers the first read with 256 KiB of junk and holds back the replies to the
    // requests it hears meanwhile, until the next request after the flood: request k is answered
    // with the value 7000 + k, so a stored value tells which request it answered.
    ZuTestLogCapture log;
    ZuSocatPair pair(m_dir->filePath(QStringLiteral("flood")));
    QVERIFY(pair.Start());
    ZuFloodingSerialDevice device(pair.PathB(), 1, 7000, 256 * 1024);
    QVERIFY(device.Open());
    ZuWorkSite site;
    const QSharedPointer<StepCountingChannel> channel(new StepCountingChannel(pair.PathA(), 1000));
    AddSerialDevice(site, channel, 1, 1000);
    // The accept script takes the first whole reply in what came, wherever it starts.
    site.FindIO(ZuIdentify(QStringLiteral(".COM1.read")))
        .dynamicCast<ZuAPropertyIO>()
        ->SetAcceptScript(QStringLiteral("for (var i = 0; i + 4 < Package.GetSize(); ++i) {\n"
                                         "    if (Package.Get(i) == 86 && Package.Get(i + 1) == 1 && Package.Get(i + 4) == 59) {\n"
                                         "        value = Package.Get(i + 2) * 256 + (Package.Get(i + 3) & 0xFF);\n"
                                         "        return true;\n"
                                         "    }\n"
                                         "}\n"
                                         "return false;"));

    int stored = -1;
    int passesAfterFlood = 0;
    for (int pass = 1; passesAfterFlood < 4; ++pass) {
        QVERIFY2(pass <= 40, "the flood never went out");
        const bool afterFlood = device.FloodOut();
        runOnce(site, QStringLiteral(".COM1.read"));
        QTRY_COMPARE_WITH_TIMEOUT(channel->steps.load(), pass, 15000);
        const int value = valueOf(site, QStringLiteral(".COM1.value")).toInt();
        const int heard = device.Heard();
        const int own = 7000 + heard;
        const QString seen = QStringLiteral("pass %1 after %2 requests stored %3").arg(pass).arg(heard).arg(value);
        if (value != stored)
            QVERIFY2(value == own, qPrintable(seen));
        if (afterFlood)
            QVERIFY2(value == own, qPrintable(seen));
        stored = value;
        passesAfterFlood += afterFlood;
    }
    QCOMPARE(device.Held(), 0);
    // The flood is reported by the read it spoiled (too long, or timed out while the script looked
    // through it) and, on a slow machine, by a request it held up: once each, not once a pass.
    const QList<QString> errors = log.messages(zulog::KindError);
    QVERIFY2(!errors.isEmpty() && errors.size() <= 2 && QSet<QString>(errors.begin(), errors.end()).size() == errors.size(),
             qPrintable(errors.join(QLatin1Char('\n'))));
}

void TestConfigurationSerial::endlessFloodIsReportedOnce()
{
    ZuTestLogCapture log;
    ZuSocatPair pair(m_dir->filePath(QStringLiteral("flood")));
    QVERIFY(pair.Start());
    ZuFloodingSerialDevice device(pair.PathB(), 1, 7000, -1);
    QVERIFY(device.Open());
    ZuWorkSite site;
    const QSharedPointer<StepCountingChannel> channel(new StepCountingChannel(pair.PathA(), 200));
    AddSerialDevice(site, channel, 1, 300);

    // The first read takes the flood's start; the next requests wait for a quiet line, each no
    // longer than the write's time-out, and are not sent.
    for (int pass = 1; pass <= 4; ++pass) {
        runOnce(site, QStringLiteral(".COM1.read"));
        QTRY_COMPARE_WITH_TIMEOUT(channel->steps.load(), pass, 15000);
    }
    const QString notSent = QStringLiteral("信道（.COM1）执行失败（.COM1.read）：串口持续收到数据，无法发送");
    QCOMPARE(log.messages(zulog::KindError).count(notSent), 1);
    QCOMPARE(valueOf(site, QStringLiteral(".COM1.value")), QStringLiteral("-1"));

    // When the device stops (what it has queued still goes out), its values come back within a
    // few passes.
    device.StopFlood();
    for (int pass = 5; valueOf(site, QStringLiteral(".COM1.value")).toInt() != 7000 + device.Heard(); ++pass) {
        QVERIFY2(pass <= 10, qPrintable(valueOf(site, QStringLiteral(".COM1.value"))));
        runOnce(site, QStringLiteral(".COM1.read"));
        QTRY_COMPARE_WITH_TIMEOUT(channel->steps.load(), pass, 15000);
    }
    QCOMPARE(log.messages(zulog::KindError).count(notSent), 1);
}

void TestConfigurationSerial::strayBytesCostNoExchange_data()
{
    // A device that sends trailer gapMs after each reply from the first on, polled through ios IOs
    // on a 320 ms cycle (50 ms an exchange cannot keep up with 8 IOs); the line's speed, the
    // channel's write time-out (0: the default), and whether the accept scripts throw on a wrong
    // first byte, which the trailer is.
    QTest::addColumn<QByteArray>("trailer");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<int>("writeTimeoutMs");
    QTest::addColumn<int>("ios");
    QTest::addColumn<bool>("refuseBadStart");
    for (const int baudRate : {1200, 9600}) {
        const auto row = [baudRate](const char *name) -> QTestData & {
            return QTest::addRow("%s, %d baud", name, baudRate);
        };
        row("a byte") << QByteArray("\n") << 2 << baudRate << 0 << 8 << false;
        row("a byte, a script that throws on a bad first byte") << QByteArray("\n") << 2 << baudRate << 0 << 8 << true;
        row("a byte, 30 ms write time-out") << QByteArray("\n") << 2 << baudRate << 30 << 8 << false;
        // Late enough that the next request would have gone out before it: a new line waits for
        // quiet before its first requests.
        row("a byte 10 ms later") << QByteArray("\n") << 10 << baudRate << 0 << 4 << false;
        // More than a stray at 1200 baud: the line is given longer to go quiet, but not beyond
        // the time-out.
        row("16 bytes, 30 ms write time-out") << QByteArray(16, '#') << 2 << baudRate << 30 << 3 << false;
    }
}

void TestConfigurationSerial::strayBytesCostNoExchange()
{
    QFETCH(QByteArray, trailer);
    QFETCH(int, gapMs);
    QFETCH(int, baudRate);
    QFETCH(int, writeTimeoutMs);
    QFETCH(int, ios);
    QFETCH(bool, refuseBadStart);
    ZuTestLogCapture log;
    ZuSerialLine &line = Line();
    const QSharedPointer<ExchangeLog> exchanges = trailReplies(line.device, ios, trailer, gapMs, 1);
    ZuPassNotingSite site;
    site.SetCycle(320);
    const QSharedPointer<RequestCountingChannel> channel = makeComChannelAt(line.Port(), baudRate, writeTimeoutMs);
    const QList<QSharedPointer<CheckedReadIO>> reads = addCheckedDevice(site, channel, ios, 1000, exchanges);
    if (refuseBadStart) {
        for (const QSharedPointer<CheckedReadIO> &io : reads)
            io->SetAcceptScript(kRefuseBadStart + io->GetAcceptScript());
    }
    const auto reports = qScopeGuard([&log] {
        if (QTest::currentTestFailed())
            qWarning() << log.messages(zulog::KindError);
    });

    QVERIFY(site.StartClock());
    QTRY_VERIFY_WITH_TIMEOUT(site.Starts().size() >= 10, 10000);
    QVERIFY(site.EndClock());
    // Every exchange the clock handed on is heard. A pass skips an IO whose exchange still waits,
    // which a busy machine makes happen now and then; a line that waited for quiet up to the
    // write's time-out before each request would have most of them skipped.
    int pushed = 0;
    for (const QSharedPointer<CheckedReadIO> &io : reads)
        pushed += io->pushes;
    QTRY_COMPARE(heardOf(line.device, ios), pushed);
    const int passes = site.Starts().size();
    QVERIFY2(pushed * 2 >= passes * ios, qPrintable(QStringLiteral("%1 of %2 exchanges").arg(pushed).arg(passes * ios)));
    // No value is stored for a request it does not answer.
    QCOMPARE(wrongValues(*exchanges), QString());
    // A busy machine may now and then hold the device's byte past the quiet the channel waits
    // for: the read it then falls into is lost and reported (as a time-out, or as what the script
    // threw on that byte). The script's throw on the byte after a reply fails no read.
    QStringList allowed{QStringLiteral("读取Com超时")};
    if (refuseBadStart)
        allowed.append(QStringLiteral("bad start byte"));
    QCOMPARE(lostReads(*channel, log, allowed), QString());
    int wrongStarts = 0;
    for (const QSharedPointer<CheckedReadIO> &io : reads)
        wrongStarts += io->wrongStarts > 0;
    QVERIFY(wrongStarts <= log.messages(zulog::KindError).size());
}

void TestConfigurationSerial::strayBytesOnATrustedLineCostOneExchange_data()
{
    QTest::addColumn<int>("baudRate");
    QTest::newRow("1200 baud") << 1200;
    QTest::newRow("9600 baud") << 9600;
}

void TestConfigurationSerial::strayBytesOnATrustedLineCostOneExchange()
{
    QFETCH(int, baudRate);
    // The device answers cleanly until the channel has stopped waiting for a quiet line before its
    // requests, then follows every reply 10 ms later with a byte, which comes after the next
    // request has gone out: the read that takes the first of them is lost, and from then on the
    // channel waits for the line to go quiet again.
    constexpr int ios = 8;
    ZuTestLogCapture log;
    ZuSerialLine &line = Line();
    // Half-way through a pass, so that the next request follows at once.
    const int trailFrom = 2 * ZuLineState::RequestsAfterStray + ios / 2;
    const QSharedPointer<ExchangeLog> exchanges = trailReplies(line.device, ios, QByteArray("\n"), 10, trailFrom);
    ZuPassNotingSite site;
    site.SetCycle(320);
    const QSharedPointer<RequestCountingChannel> channel = makeComChannelAt(line.Port(), baudRate, 0);
    const QList<QSharedPointer<CheckedReadIO>> reads = addCheckedDevice(site, channel, ios, 300, exchanges);
    const auto reports = qScopeGuard([&log] {
        if (QTest::currentTestFailed())
            qWarning() << log.messages(zulog::KindError);
    });

    QVERIFY(site.StartClock());
    QTRY_VERIFY_WITH_TIMEOUT(heardOf(line.device, ios) >= trailFrom + 8 * ios, 20000);
    QVERIFY(site.EndClock());
    // No value is stored for a request it does not answer.
    QCOMPARE(wrongValues(*exchanges), QString());
    // Lost reads are reported, and few: one by design. A busy machine may now and then hold the
    // device's byte, or a reply, past what the channel waits for, and that read is lost too; a
    // channel that lost a read to every byte would lose most of the 64 reads or more that follow.
    QCOMPARE(lostReads(*channel, log, {QStringLiteral("读取Com超时")}), QString());
    // Every read that was shown the byte first is one of them.
    int wrongStarts = 0;
    for (const QSharedPointer<CheckedReadIO> &io : reads)
        wrongStarts += io->wrongStarts > 0;
    QVERIFY2(wrongStarts <= log.messages(zulog::KindError).size(),
             qPrintable(QStringLiteral("%1 IOs read the byte first").arg(wrongStarts)));
}

void TestConfigurationSerial::oneSlipCostsAtMostOneValue_data()
{
    // One IO of a device (its time-out 200 ms) that answers each request 150 ms after it, but
    // once, well after the line is in step, lateCount requests in a row: their replies come lateMs
    // after the request, past the time-out, when the next request has gone out; or a frame shaped
    // as its reply, but not its reply, comes whole frameMs after the request, before the reply.
    // With four IOs (time-out 300 ms), answered 10, 40, 80 and 150 ms after their requests in
    // replies of one shape, which every IO's accept script takes, the late one is the fourth IO's,
    // and it may reach another IO's read. Then how many values may be stored for a request they do
    // not answer: a late reply is dropped, or refused with the next; only a frame that comes on a
    // line in step, as a reply would, can be taken for one.
    QTest::addColumn<int>("ios");
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<int>("lateCount");
    QTest::addColumn<int>("frameMs");
    QTest::addColumn<int>("wrongAllowed");
    QTest::newRow("a late reply") << 1 << 260 << 1 << 0 << 0;
    QTest::newRow("a reply later, past half the next one's time") << 1 << 300 << 1 << 0 << 0;
    QTest::newRow("a reply more than three time-outs late") << 1 << 690 << 1 << 0 << 0;
    QTest::newRow("two replies in a row past twice the time-out") << 1 << 450 << 2 << 0 << 0;
    QTest::newRow("a late reply reaching another IO's read") << 4 << 620 << 1 << 0 << 0;
    QTest::newRow("a late reply reaching its IO's next read") << 4 << 760 << 1 << 0 << 0;
    QTest::newRow("a frame early in a read") << 1 << 0 << 1 << 20 << 1;
    QTest::newRow("a frame late in a read") << 1 << 0 << 1 << 100 << 1;
}

void TestConfigurationSerial::oneSlipCostsAtMostOneValue()
{
    QFETCH(int, ios);
    QFETCH(int, lateMs);
    QFETCH(int, lateCount);
    QFETCH(int, frameMs);
    QFETCH(int, wrongAllowed);
    const QList<int> answerMs = ios == 1 ? QList<int>{150} : QList<int>{10, 40, 80, 150};
    const long timeoutMs = ios == 1 ? 200 : 300;
    constexpr int slipAt = 12;
    constexpr int clean = 42;
    ZuTestLogCapture log;
    ZuSerialLine &line = Line();
    const auto exchanges = QSharedPointer<ExchangeLog>::create();
    // Each reply is timed from its own request: the device listens on meanwhile. The replies of
    // every IO are shaped as the first one's.
    for (int i = 1; i <= ios; ++i) {
        line.device.SetReply(ReadRequest(i), [exchanges, i, ios, answerMs, lateMs, lateCount, frameMs](const QByteArray &) {
            QMutexLocker locker(&exchanges->mutex);
            const QByteArray reply = ValueReply(1, exchanges->Answer(i));
            const int request = exchanges->answers.value(i).size();
            const int answer = answerMs.at(i - 1);
            if (i != ios || request < slipAt || request >= slipAt + lateCount)
                return QList<ZuFakeSerialDevice::Chunk>{{answer, reply, true}};
            if (frameMs > 0)
                return QList<ZuFakeSerialDevice::Chunk>{{frameMs, ValueReply(1, kStatusValue), true},
                                                        {answer - frameMs, reply, true}};
            return QList<ZuFakeSerialDevice::Chunk>{{lateMs, reply, true}};
        });
    }
    ZuWorkSite site;
    site.SetCycle(10);
    const QSharedPointer<RequestCountingChannel> channel = makeComChannelAt(line.Port(), 9600, 0);
    // The next request leaves a while after the last reply came, as when slots run on its value.
    const QList<QSharedPointer<CheckedReadIO>> reads = addCheckedDevice(site, channel, ios, timeoutMs, exchanges);
    for (int i = 1; i <= ios; ++i) {
        reads.at(i - 1)->SetStoreMs(2);
        reads.at(i - 1)->SetAcceptScript(PolledAcceptScript(1).replace(QStringLiteral("v1 ="), QStringLiteral("v%1 =").arg(i)));
    }
    const auto reports = qScopeGuard([&log] {
        if (QTest::currentTestFailed())
            qWarning() << log.messages(zulog::KindError);
    });

    QVERIFY(site.StartClock());
    QTRY_VERIFY_WITH_TIMEOUT(line.device.Heard(ReadRequest(ios)) >= slipAt + clean, 120000);
    QVERIFY(site.EndClock());
    QMutexLocker locker(&exchanges->mutex);
    const QList<ExchangeLog::Stored> &stored = exchanges->stored;
    // At most the frame is stored, and no chain of values follows it.
    QVERIFY2(exchanges->wrong.size() <= wrongAllowed, qPrintable(QStringLiteral("%1 of %2 values wrong: %3")
                                                         .arg(exchanges->wrong.size())
                                                         .arg(stored.size())
                                                         .arg(exchanges->wrong.join(QLatin1Char(' ')))));
    QVERIFY(stored.size() >= 20);
    for (int i = stored.size() - 20; i < stored.size(); ++i)
        QVERIFY2(stored.at(i).right, qPrintable(QStringLiteral("value %1 of %2").arg(i + 1).arg(stored.size())));
    // Lost reads are reported, and few: the exchanges of every IO after the slip are served.
    for (int i = 1; i <= ios; ++i) {
        int storedAfter = 0;
        for (const ExchangeLog::Stored &value : stored)
            storedAfter += value.io == i && value.request > slipAt;
        QVERIFY2(storedAfter >= clean - 6,
                 qPrintable(QStringLiteral("%1 values of IO %2 stored after the slip").arg(storedAfter).arg(i)));
    }
    for (const QString &error : log.messages(zulog::KindError)) {
        QVERIFY2(error.endsWith(QStringLiteral("读取Com超时"))
                     || error.endsWith(QStringLiteral("收到多个应答，无法确定本次请求的应答")),
                 qPrintable(error));
    }
}

void TestConfigurationSerial::statusFrameIsNeverAReply_data()
{
    // A device at 9600 baud that answers 20 ms after each request and follows each reply with a
    // status frame in two pieces, gapMs apart, which reads as the next IO's reply (with leader: its
    // second piece does on its own); from its first reply on, or once the line has stopped waiting
    // for quiet before its requests. The IOs' accept scripts take a reply wherever it starts.
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<bool>("leader");
    QTest::addColumn<bool>("trusted");
    for (const bool trusted : {false, true}) {
        for (const int gap : {8, 16, 30, 60, 100}) {
            for (const bool leader : {false, true}) {
                QTest::addRow("%s, %d ms%s", trusted ? "trusted line" : "new line", gap, leader ? ", leader" : "")
                    << gap << leader << trusted;
            }
        }
    }
}

void TestConfigurationSerial::statusFrameIsNeverAReply()
{
    QFETCH(int, gapMs);
    QFETCH(bool, leader);
    QFETCH(bool, trusted);
    constexpr int ios = 2;
    ZuTestLogCapture log;
    ZuSerialLine &line = Line();
    const int statusFrom = trusted ? 2 * ZuLineState::RequestsAfterStray + 1 : 1;
    const QSharedPointer<ExchangeLog> exchanges = statusAfterReplies(line.device, ios, 20, gapMs, leader, statusFrom);
    ZuWorkSite site;
    site.SetCycle(10);
    const QList<QSharedPointer<CheckedReadIO>> reads =
        addCheckedDevice(site, makeComChannelAt(line.Port(), 9600, 0), ios, 1000, exchanges);
    for (int i = 1; i <= ios; ++i)
        reads.at(i - 1)->SetAcceptScript(scanningAcceptScript(i));
    const auto reports = qScopeGuard([&log] {
        if (QTest::currentTestFailed())
            qWarning() << log.messages(zulog::KindError);
    });

    // 20 passes over both IOs after the statuses began.
    QVERIFY(site.StartClock());
    const auto statuses = [&exchanges] {
        QMutexLocker locker(&exchanges->mutex);
        return exchanges->statuses;
    };
    QTRY_VERIFY_WITH_TIMEOUT(statuses() >= 20 * ios, 60000);
    QVERIFY(site.EndClock());
    QMutexLocker locker(&exchanges->mutex);
    QCOMPARE(exchanges->wrong.join(QLatin1Char(' ')), QString());
    // What is refused is refused as two replies to one request.
    for (const QString &error : log.messages(zulog::KindError))
        QVERIFY2(error.endsWith(QStringLiteral("收到多个应答，无法确定本次请求的应答")), qPrintable(error));
    // A frame whose pieces come closer than the quiet costs the device nothing; one whose pieces
    // come closer than the longer quiet after a second reply costs it the first exchange or two,
    // as the line then waits that long before each request.
    if (gapMs < ZuLineState::QuietAfterTalkMs)
        QVERIFY2(exchanges->stored.size() >= exchanges->replies / 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(exchanges->stored.size()).arg(exchanges->replies)));
}

void TestConfigurationSerial::bytesAfterAReply_data()
{
    // What the device sends for one read on a new line, whose replies are watched for a second
    // one, and whether the accept script throws on a wrong first byte; the value then stored (-1:
    // none) and the error logged (empty: none).
    QTest::addColumn<QList<ZuFakeSerialDevice::Chunk>>("reply");
    QTest::addColumn<bool>("refuseBadStart");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    QTest::newRow("the reply in five pieces")
        << QList<ZuFakeSerialDevice::Chunk>{{0, "V"}, {20, "\x01"}, {20, QByteArray(1, '\0')}, {20, "\x07"}, {20, ";"}}
        << false << QStringLiteral("7") << QString();
    QTest::newRow("the reply and a line end")
        << QList<ZuFakeSerialDevice::Chunk>{{0, ValueReply(1, 7)}, {2, "\r\n"}} << false << QStringLiteral("7") << QString();
    // The script is shown what came after the reply, to look for a second one: its throw there
    // says no reply is there.
    QTest::newRow("the reply and a line end, a script that throws on a bad first byte")
        << QList<ZuFakeSerialDevice::Chunk>{{0, ValueReply(1, 7)}, {2, "\r\n"}} << true << QStringLiteral("7") << QString();
    QTest::newRow("the reply and a line end in one piece, a script that throws on a bad first byte")
        << QList<ZuFakeSerialDevice::Chunk>{{0, ValueReply(1, 7) + "\r\n"}} << true << QStringLiteral("7") << QString();
    QTest::newRow("the reply twice") << QList<ZuFakeSerialDevice::Chunk>{{0, ValueReply(1, 7)}, {5, ValueReply(1, 8)}}
                                     << false << QStringLiteral("-1")
                                     << QStringLiteral("收到多个应答，无法确定本次请求的应答");
    // A second reply need not start a piece of its own.
    QTest::newRow("the reply twice, a line end between, in one piece")
        << QList<ZuFakeSerialDevice::Chunk>{{0, ValueReply(1, 7) + "\r\n" + ValueReply(1, 8)}} << false
        << QStringLiteral("-1") << QStringLiteral("收到多个应答，无法确定本次请求的应答");
    QTest::newRow("the reply twice, a line end between, a script that throws on a bad first byte")
        << QList<ZuFakeSerialDevice::Chunk>{{0, ValueReply(1, 7)}, {2, "\r\n"}, {5, ValueReply(1, 8)}} << true
        << QStringLiteral("-1") << QStringLiteral("收到多个应答，无法确定本次请求的应答");
    QTest::newRow("the reply and a flood")
        << QList<ZuFakeSerialDevice::Chunk>{{0, ValueReply(1, 7)}, {2, QByteArray(1024 * 1024, 'x')}}
        << false << QStringLiteral("-1") << QStringLiteral("接收数据过长");
}

void TestConfigurationSerial::bytesAfterAReply()
{
    QFETCH(QList<ZuFakeSerialDevice::Chunk>, reply);
    QFETCH(bool, refuseBadStart);
    QFETCH(QString, value);
    QFETCH(QString, error);
    ZuTestLogCapture log;
    ZuSerialLine &line = Line();
    ZuWorkSite site;
    const QSharedPointer<StepCountingChannel> channel(new StepCountingChannel(line.Port(), 0));
    AddSerialDevice(site, channel, 1, 300);
    if (refuseBadStart) {
        const auto io = site.FindIO(ZuIdentify(QStringLiteral(".COM1.read"))).dynamicCast<ZuAPropertyIO>();
        io->SetAcceptScript(kRefuseBadStart + io->GetAcceptScript());
    }
    // One exchange first, its reply 100 ms after the request: a reply of the IO is then watched
    // that long after it, besides the quiet, which a busy machine's delays of the device stay
    // within. The line is still new.
    line.device.SetReply(ReadRequest(1), QList<ZuFakeSerialDevice::Chunk>{{100, ValueReply(1, 1)}});
    runOnce(site, QStringLiteral(".COM1.read"));
    QTRY_COMPARE(channel->steps.load(), 1);
    QCOMPARE(valueOf(site, QStringLiteral(".COM1.value")), QStringLiteral("1"));
    QVERIFY(site.SetPropertyValue(ZuIdentify(QStringLiteral(".COM1.value")), QStringLiteral("-1")));

    line.device.SetReply(ReadRequest(1), reply);
    runOnce(site, QStringLiteral(".COM1.read"));
    QTRY_COMPARE(channel->steps.load(), 2);
    QCOMPARE(valueOf(site, QStringLiteral(".COM1.value")), value);
    const QList<QString> expected = error.isEmpty() ? QList<QString>()
                                                    : QList<QString>{QStringLiteral("信道（.COM1）执行失败（.COM1.read）：") + error};
    QCOMPARE(log.messages(zulog::KindError), expected);
}

void TestConfigurationSerial::lateReplyIsStillRead_data()
{
    // A device's time-out of 1000 ms; the reply's chunks, each after its delay.
    QTest::addColumn<QList<ZuFakeSerialDevice::Chunk>>("reply");
    QTest::newRow("whole reply late") << QList<ZuFakeSerialDevice::Chunk>{{700, ValueReply(1, 7)}};
    QTest::newRow("split by a long pause")
        << QList<ZuFakeSerialDevice::Chunk>{{0, "V\x01"}, {600, QByteArray(1, '\0')}, {100, "\x07;"}};
}

void TestConfigurationSerial::lateReplyIsStillRead()
{
    QFETCH(QList<ZuFakeSerialDevice::Chunk>, reply);
    ZuTestLogCapture log;
    ZuSerialLine &line = Line();
    ZuWorkSite site;
    AddSerialDevice(site, MakeComChannel(1, line.Port()), 1, 1000);
    line.device.SetReply(ReadRequest(1), reply);
    for (int pass = 1; pass <= 2; ++pass) {
        runOnce(site, QStringLiteral(".COM1.read"));
        QTRY_COMPARE(line.device.Heard(ReadRequest(1)), pass);
        QTRY_COMPARE(valueOf(site, QStringLiteral(".COM1.value")), QStringLiteral("7"));
        site.SetPropertyValue(ZuIdentify(QStringLiteral(".COM1.value")), QStringLiteral("0"));
    }
    QCOMPARE(log.messages(zulog::KindError), QList<QString>());
}

void TestConfigurationSerial::emptyWriteIsFalse()
{
    ZuTestLogCapture log;
    ZuSerialLine &line = Line();
    ZuWorkSite site;
    const QSharedPointer<ZuCom232Channel> channel = MakeComChannel(1, line.Port());
    AddSerialDevice(site, channel, 1, 300);
    AnswerWith(line.device, 1, 5);
    runOnce(site, QStringLiteral(".COM1.read"));
    QTRY_COMPARE(valueOf(site, QStringLiteral(".COM1.value")), QStringLiteral("5")); // the line is set up

    const auto write = [](const QByteArray &bytes) {
        return QSharedPointer<ZuITask>(new ZuWriteTask(ZuIdentify(QStringLiteral(".COM1.write")), ZuITask::NormalPriority,
                                                       QSharedPointer<ZuIPackage>(new ZuBytePackage(bytes)),
                                                       QSharedPointer<ZuITask>()));
    };
    channel->PushTask(write(QByteArray()));
    QTRY_COMPARE(log.messages(zulog::KindError),
                 QList<QString>{QStringLiteral("信道（.COM1）执行失败（.COM1.write）：发送命令失败")});
    QVERIFY(!channel->Write(QSharedPointer<ZuIPackage>(new ZuBytePackage)));

    line.device.ClearReceived();
    channel->PushTask(write(QByteArrayLiteral("hello")));
    QTRY_COMPARE(line.device.Received(), QByteArrayLiteral("hello"));
}

void TestConfigurationSerial::heldLineBoundsTheWrite()
{
    ZuTestLogCapture log;
    ZuSerialLine &line = Line();
    ZuWorkSite site;
    const QSharedPointer<ZuCom232Channel> channel = MakeComChannel(1, line.Port());
    ComPortSettings settings = channel->GetSettings();
    settings.flowControl = ComPortSettings::SoftwareFlowControl;
    settings.timeout = 200;
    channel->SetSettings(settings);
    AddSerialDevice(site, channel, 1, 300);
    AnswerWith(line.device, 1, 5);
    runOnce(site, QStringLiteral(".COM1.read"));
    QTRY_COMPARE(valueOf(site, QStringLiteral(".COM1.value")), QStringLiteral("5"));

    // The device stops the line (XOFF): no byte leaves, and each write gives up after its 200 ms.
    line.device.Send(QByteArray(1, '\x13'));
    QTest::qWait(100);
    QElapsedTimer timer;
    timer.start();
    runOnce(site, QStringLiteral(".COM1.read"));
    QTRY_COMPARE(log.messages(zulog::KindError),
                 QList<QString>{QStringLiteral("信道（.COM1）执行失败（.COM1.read）：发送命令失败")});
    QVERIFY2(timer.elapsed() >= 3 * 200, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(line.device.Heard(ReadRequest(1)), 1);

    // Released (XON), the line works again, without the bytes of the failed writes.
    line.device.Send(QByteArray(1, '\x11'));
    QTest::qWait(100);
    AnswerWith(line.device, 1, 6);
    runOnce(site, QStringLiteral(".COM1.read"));
    QTRY_COMPARE(valueOf(site, QStringLiteral(".COM1.value")), QStringLiteral("6"));
    QCOMPARE(line.device.Heard(ReadRequest(1)), 2);
}

void TestConfigurationSerial::bridgeSetsTheLineUp()
{
    ZuTestLogCapture log;
    ZuSerialLine &line = Line();
    ZuWorkSite site;
    const QSharedPointer<ZuCom232Channel> channel = MakeComChannel(1, line.Port());
    ComPortSettings settings = channel->GetSettings();
    settings.baudRate = 76800;
    settings.parity = QStringLiteral("E");
    settings.dataBits = 7;
    settings.stopBits = 1.5;
    channel->SetSettings(settings);
    QSharedPointer<NotingBridge> bridge(new NotingBridge);
    channel->SetComBridge(bridge);
    AddSerialDevice(site, channel, 1, 300);
    AnswerWith(line.device, 1, 9);
    runOnce(site, QStringLiteral(".COM1.read"));
    QTRY_COMPARE(bridge->Times().size(), 1);
    QCOMPARE(bridge->Noted(), QStringLiteral("115200 E 7 2 / 115200 %1 7 %2")
                                  .arg(int(QSerialPort::EvenParity))
                                  .arg(int(QSerialPort::TwoStop)));
    QTRY_COMPARE(line.device.Heard(ReadRequest(1)), 1); // the port opened and the request went out

    // A bridge that refuses: the set-up fails, logged once.
    ZuWorkSite refused;
    const QSharedPointer<ZuCom232Channel> second = MakeComChannel(2, Line(2).Port());
    second->SetComBridge(QSharedPointer<IComBridge>(new NotingBridge(true)));
    AddSerialDevice(refused, second, 2, 300);
    AnswerWith(Line(2).device, 2, 9);
    runOnce(refused, QStringLiteral(".COM2.read"));
    QTRY_COMPARE(errorsContaining(log, QStringLiteral("串口初始化失败！")), 1);
    QCOMPARE(log.messages(zulog::KindError).last(), QStringLiteral("信道（.COM2）执行失败（串口）：串口初始化失败！"));
    QCOMPARE(Line(2).device.Heard(ReadRequest(2)), 0);
}

void TestConfigurationSerial::missingPortIsTriedOnceASecond_data()
{
    // Pushed tasks wake the channel's thread from its pause; the set-up still waits its second,
    // counted from the end of the last one, however long that took.
    QTest::addColumn<bool>("pushing");
    QTest::addColumn<int>("firstSetUpMs");
    QTest::newRow("one task") << false << 0;
    QTest::newRow("tasks keep coming") << true << 0;
    QTest::newRow("a slow first set-up") << false << 200;
}

void TestConfigurationSerial::missingPortIsTriedOnceASecond()
{
    QFETCH(bool, pushing);
    QFETCH(int, firstSetUpMs);
    ZuTestLogCapture log;
    ZuWorkSite site;
    const QSharedPointer<ZuCom232Channel> channel = MakeComChannel(1, m_dir->filePath(QStringLiteral("missing")));
    QSharedPointer<NotingBridge> bridge(new NotingBridge(false, firstSetUpMs));
    channel->SetComBridge(bridge);
    AddSerialDevice(site, channel, 1, 300);
    const double cpuBefore = cpuSeconds();
    runOnce(site, QStringLiteral(".COM1.read"));
    QTimer pusher;
    connect(&pusher, &QTimer::timeout, [&site] { runOnce(site, QStringLiteral(".COM1.read")); });
    if (pushing)
        pusher.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(bridge->Times().size() >= 3, 10000);
    pusher.stop();
    const QList<qint64> times = bridge->Times();
    for (int i = 1; i < times.size(); ++i)
        QVERIFY2(times.at(i) - times.at(i - 1) >= 1000, qPrintable(QString::number(times.at(i) - times.at(i - 1))));
    QCOMPARE(log.messages(zulog::KindError),
             QList<QString>{QStringLiteral("信道（.COM1）执行失败（串口）：打开串口失败！错误码：%1")
                                .arg(int(QSerialPort::DeviceNotFoundError))});
    if (pushing)
        return;
    QVERIFY2(cpuSeconds() - cpuBefore < 0.5, qPrintable(QString::number(cpuSeconds() - cpuBefore)));
    QCOMPARE(channel->GetTasks(1).size(), 1); // the task waits for the line
}

void TestConfigurationSerial::silentDeviceDoesNotStopTheOthers()
{
    ZuTestLogCapture log;
    ZuWorkSite site;
    site.SetCycle(100);
    for (int n = 1; n <= 2; ++n) {
        ZuSerialLine &line = Line(n);
        AddSerialDevice(site, MakeComChannel(n, line.Port()), n, 300);
        auto counter = QSharedPointer<std::atomic<int>>::create(n * 1000);
        line.device.SetReply(ReadRequest(n), [n, counter](const QByteArray &) {
            return QList<ZuFakeSerialDevice::Chunk>{{0, ValueReply(n, ++*counter)}};
        });
    }
    const QString first = QStringLiteral(".COM1.value");
    const QString second = QStringLiteral(".COM2.value");
    QVERIFY(site.StartClock());
    QTRY_VERIFY(valueOf(site, first).toInt() > 1000 && valueOf(site, second).toInt() > 2000);

    // Waits as long as a busy machine may take, beside other tests, for what comes within a
    // second on an idle one.
    const int busyMs = 15000;
    Line(1).device.SetSilent(true);
    QTRY_COMPARE_WITH_TIMEOUT(errorsContaining(log, QStringLiteral("读取Com超时")), 1, busyMs);
    const int stuck = valueOf(site, first).toInt();
    const int moving = valueOf(site, second).toInt();
    // The clock and the other line go on.
    QTRY_VERIFY_WITH_TIMEOUT(valueOf(site, second).toInt() >= moving + 5, busyMs);
    QCOMPARE(valueOf(site, first).toInt(), stuck);
    QCOMPARE(errorsContaining(log, QStringLiteral("读取Com超时")), 1); // once, not once a cycle
    QCOMPARE(log.messages(zulog::KindError).last(),
             QStringLiteral("信道（.COM1）执行失败（.COM1.read）：读取Com超时"));

    Line(1).device.SetSilent(false);
    // Values come back with the device.
    QTRY_VERIFY_WITH_TIMEOUT(valueOf(site, first).toInt() > stuck, busyMs);
    QVERIFY(site.EndClock());
}

void TestConfigurationSerial::documentRunsEndToEnd()
{
    ZuTestLogCapture log;
    const QString document = m_dir->filePath(QStringLiteral("site.xml"));
    {
        ZuWorkSite built;
        built.SetTitle(QStringLiteral("两台设备"));
        built.SetCycle(100);
        for (int n = 1; n <= 2; ++n)
            AddSerialDevice(built, MakeComChannel(n, Line(n).Port()), n, n == 1 ? 300 : 3000);
        QVERIFY(built.StoreToFile(document));
    }
    AnswerWith(Line(1).device, 1, 321);
    AnswerWith(Line(2).device, 2, 654);
    Line(1).device.SetReply(SetPointRequest(1, 42), QList<ZuFakeSerialDevice::Chunk>());

    ZuWorkSite site;
    QVERIFY(site.LoadFromFile(document));
    QVERIFY(site.StartClock());
    QTRY_COMPARE(valueOf(site, QStringLiteral(".COM1.value")), QStringLiteral("321"));
    QTRY_COMPARE(valueOf(site, QStringLiteral(".COM2.value")), QStringLiteral("654"));

    // A set by the host runs the slot, whose IO sends exactly its request.
    QVERIFY(site.SetPropertyValue(ZuIdentify(QStringLiteral(".COM1.setpoint")), QStringLiteral("42")));
    QTRY_COMPARE(Line(1).device.Heard(SetPointRequest(1, 42)), 1);
    QCOMPARE(Line(2).device.Heard(SetPointRequest(1, 42)), 0);

    // The second device goes silent: its channel holds tasks while a read waits.
    Line(2).device.SetSilent(true);
    const int heard = Line(2).device.Heard(ReadRequest(2));
    QTRY_VERIFY(Line(2).device.Heard(ReadRequest(2)) > heard);
    const QSharedPointer<ZuIChannel> channel = site.FindChannel(ZuIdentify(QStringLiteral(".COM2")));
    for (int level : {0, 0, 1}) {
        channel->PushTask(QSharedPointer<ZuITask>(
            new ZuReadTask(ZuIdentify(QStringLiteral(".COM2.read")), ZuITask::PriorityLevel(level))));
    }
    QVERIFY(site.EndClock());
    const QString stored = m_dir->filePath(QStringLiteral("stored.xml"));
    QVERIFY(site.StoreToFile(stored));

    ZuWorkSite reloaded;
    QVERIFY(reloaded.LoadFromFile(stored));
    QCOMPARE(reloaded.GetTitle(), QStringLiteral("两台设备"));
    QCOMPARE(reloaded.GetDevices().size(), 2);
    QCOMPARE(valueOf(reloaded, QStringLiteral(".COM1.value")), QStringLiteral("321"));
    QCOMPARE(valueOf(reloaded, QStringLiteral(".COM2.value")), QStringLiteral("654"));
    QCOMPARE(valueOf(reloaded, QStringLiteral(".COM1.setpoint")), QStringLiteral("42"));
    const auto channel2 = reloaded.FindChannel(ZuIdentify(QStringLiteral(".COM2"))).dynamicCast<ZuCom232Channel>();
    QCOMPARE(channel2->GetTasks(0).size(), 2);
    QVERIFY(!channel2->GetTasks(1).isEmpty());
    QCOMPARE(channel2->GetSettings().portName, Line(2).Port());
    const QString again = m_dir->filePath(QStringLiteral("again.xml"));
    QVERIFY(reloaded.StoreToFile(again));
    QCOMPARE(readFile(again), readFile(stored));
}

void TestConfigurationSerial::deletedDuringReadTimeOut()
{
    ZuSerialLine &line = Line();
    AnswerWith(line.device, 1, 9);
    line.device.SetSilent(true);
    const int threadsBefore = ThreadCount();
    auto site = std::make_unique<ZuWorkSite>();
    AddSerialDevice(*site, MakeComChannel(1, line.Port()), 1, 5000);
    QVERIFY(site->StartClock());
    QTRY_COMPARE(line.device.Heard(ReadRequest(1)), 1); // a 5 s read has begun
    QTest::qWait(50);

    QElapsedTimer timer;
    timer.start();
    site.reset();
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QTRY_COMPARE(ThreadCount(), threadsBefore);
    QTest::qWait(200);
    QCOMPARE(line.device.Heard(ReadRequest(1)), 1);
}

void TestConfigurationSerial::killedWhileStoring()
{
    ZuSerialLine &line = Line();
    struct Sent
    {
        QMutex mutex;
        QSet<int> values;
        std::atomic<int> last{100};
    };
    const auto sent = QSharedPointer<Sent>::create();
    line.device.SetReply(ReadRequest(1), [sent](const QByteArray &) {
        const int value = ++sent->last;
        QMutexLocker locker(&sent->mutex);
        sent->values.insert(value);
        return QList<ZuFakeSerialDevice::Chunk>{{0, ValueReply(1, value)}};
    });
    const QString document = m_dir->filePath(QStringLiteral("site.xml"));
    {
        ZuWorkSite built;
        built.SetCycle(50);
        AddSerialDevice(built, MakeComChannel(1, line.Port()), 1, 300);
        QVERIFY(built.StoreToFile(document));
    }
    const QString store = m_dir->filePath(QStringLiteral("store.xml"));
    for (int round = 0; round < 10; ++round) {
        QProcess helper;
        helper.setWorkingDirectory(m_dir->path());
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const int repliedBefore = sent->last;
        helper.start(QStringLiteral(ZUCONF_CLOCK_HELPER), {document, store});
        QVERIFY(helper.waitForStarted(5000));
        // Kill during a store after the device has answered.
        QTRY_VERIFY_WITH_TIMEOUT(sent->last > repliedBefore, 10000);
        int stores = 0;
        while (stores < 2 && helper.state() == QProcess::Running) {
            if (helper.waitForReadyRead(5000))
                stores += helper.readAll().count("stored");
            else
                break;
        }
        QCOMPARE(stores >= 2, true);
        QThread::msleep(QRandomGenerator::global()->bounded(200));
        helper.kill();
        QVERIFY(helper.waitForFinished(5000));

        ZuWorkSite reloaded;
        QVERIFY2(reloaded.LoadFromFile(store), qPrintable(QString::number(round)));
        QCOMPARE(reloaded.GetDevices().size(), 1);
        QCOMPARE(reloaded.GetChannels().size(), 1);
        const int value = valueOf(reloaded, QStringLiteral(".COM1.value")).toInt();
        QMutexLocker locker(&sent->mutex);
        // A value the device sent, or the value's start (-1) when the helper's reads had not got
        // an answer in time yet (a loaded machine): never anything else.
        QVERIFY2(value == -1 || sent->values.contains(value), qPrintable(QString::number(value)));
    }
}

QTEST_GUILESS_MAIN(TestConfigurationSerial)
#include "tst_configuration_serial.moc"
