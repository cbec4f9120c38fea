// Serial channels and the work clock on a socat pair of pseudo terminals, the fake test device
// answering on the far end.
//
// Table 1, round trips per second over the same line:
//   channel  - an IO run through a COM channel: request script, queue, the channel's thread,
//              write, polled read with the accept script's completeness check, accept script
//              setting the value; the IO's tasks are queued back to back. Timed once the line is
//              set up and past the requests a new line waits for quiet before;
//   raw      - a QSerialPort ping-pong of the same bytes on the same line, no scripts, no queue;
//   trailing - the channel again, the device now sending a byte 2 ms after each reply, which
//              each request waits out (a tenth of the round trips), on a line set to 1200 baud,
//              where the quiet is three characters (25 ms), and to 9600 baud (20 ms). A pty has
//              no speed of its own: the setting only sets the quiet.
//   The ratio channel / raw is what the library costs over the line itself; milliseconds an
//   exchange are the medians' inverses.
//
// Table 1b, exchanges per second through the channel with a device that keeps to the line's
// speed, at 1200 and 9600 baud (8N1, a character every 8.3 and 1.04 ms): its reply starts a
// 5 ms turnaround after the request has come over the line (two characters), and its five bytes
// take five characters.
//   whole  - the device sends the reply at once when its last byte would have come;
//   pieces - one byte at a time, each when it would have come, as an adapter at a low speed
//            hands them on.
//   pieces / whole is what a reply in pieces costs over the same reply whole.
//
// Table 2, microseconds per clock pass over 10, 100 and 1000 clock IOs, beside a bare loop that
// pushes the same read tasks onto the same channel (which takes none): what the pass adds.
//
// Table 3, the work clock with 25 clock IOs of one device on a 100 ms cycle for 50 cycles: how
// many of the exchanges the passes asked for were served (an IO whose exchange still waits is not
// asked again), and passes per second.
//
// Contenders of a row run in turn; each figure is min / median / max over the rounds, with the
// load average when the row was measured. Run: bench_channel [round trips per round]  (needs socat)
#include "ZuBytePackage.h"
#include "ZuLineState.h"
#include "ZuReadTask.h"
#include "ZuSerialTestSite.h"
#include "ZuSingleProgramControl.h"
#include "configuration_rounds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTextStream>

#include <atomic>
#include <functional>
#include <memory>

using namespace zuconfiguration;
using namespace zutest;

namespace {

constexpr int kRounds = 5;

// A channel whose thread never takes a task: the bench empties it between passes.
class ParkedChannel : public ZuAReadWriteChannel
{
public:
    ParkedChannel() { SetIdentify(QStringLiteral("COM1")); }
    ~ParkedChannel() override { EndAndFinish(); }

    QSharedPointer<ZuIPackage> Read(const ZuIdentify &) override { return QSharedPointer<ZuIPackage>(); }
    bool Write(const QSharedPointer<ZuIPackage> &) const override { return true; }
    ChannelKind GetChannelKind() const override { return Com232Channel; }
    void RunLoop() override {}
    bool WeakSleep() const override { return false; }

    int Drain()
    {
        int count = 0;
        while (PickFirstTask())
            ++count;
        return count;
    }
};

// A work site that counts its clock passes.
class CountingSite : public ZuWorkSite
{
public:
    ~CountingSite() override { EndThreads(); }
    void RunWorkClock(long elapsed) override
    {
        ++passes;
        ZuWorkSite::RunWorkClock(elapsed);
    }
    std::atomic<int> passes{0};
};

// Microseconds per call of fn, over at least 300 ms and 20 calls; after is run (untimed) after each.
double microsecondsPerRun(const std::function<void()> &fn, const std::function<void()> &after)
{
    fn();
    after();
    qint64 spent = 0;
    int runs = 0;
    QElapsedTimer total;
    total.start();
    while (runs < 20 || total.elapsed() < 300) {
        QElapsedTimer timer;
        timer.start();
        fn();
        spent += timer.nsecsElapsed();
        after();
        ++runs;
    }
    return spent / 1000.0 / runs;
}

// Reads from port until the reply has 5 bytes; false after 2 s.
bool readReply(QSerialPort &port)
{
    QByteArray reply;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000) {
        if (!port.waitForReadyRead(10))
            continue;
        reply += port.readAll();
        if (reply.size() >= 5)
            return true;
    }
    return false;
}

void sendAll(QSerialPort &port, const QByteArray &bytes)
{
    port.write(bytes);
    while (port.bytesToWrite() > 0 && port.waitForBytesWritten(1000)) {
    }
}

// A socat line in folder with the fake device on its far end, or null (said on out) without socat.
std::unique_ptr<ZuSerialLine> openLine(QTextStream &out, const QTemporaryDir &folder)
{
    if (!ZuSocatPair::Available()) {
        out << "socat is not installed\n";
        return nullptr;
    }
    auto line = std::make_unique<ZuSerialLine>(folder.filePath(QStringLiteral("line")));
    if (!line->Open())
        qFatal("the socat line did not open");
    return line;
}

void roundTrips(QTextStream &out, int trips)
{
    const int trailingTrips = qMax(10, trips / 10);
    out << "round trips per second over one pty, " << trips << " a round (" << trailingTrips
        << " with the trailing device at 1200 and at 9600 baud; min / median / max of " << kRounds << " rounds)\n";
    const QTemporaryDir dir;
    const std::unique_ptr<ZuSerialLine> opened = openLine(out, dir);
    if (!opened)
        return;
    ZuSerialLine &line = *opened;
    auto counter = QSharedPointer<std::atomic<int>>::create(0);
    // The device's replies, followed by trailer 2 ms later when it is not empty.
    const auto answer = [&](const QByteArray &trailer) {
        line.device.SetReply(ReadRequest(1), [counter, trailer](const QByteArray &) {
            QList<ZuFakeSerialDevice::Chunk> reply{{0, ValueReply(1, ++*counter % 30000)}};
            if (!trailer.isEmpty())
                reply.append({2, trailer});
            return reply;
        });
    };

    const auto channel = [&](int count, long baudRate) {
        ZuWorkSite site;
        const QSharedPointer<ZuCom232Channel> com232 = MakeComChannel(1, line.Port());
        ComPortSettings settings = com232->GetSettings();
        settings.baudRate = baudRate;
        com232->SetSettings(settings);
        AddSerialDevice(site, com232, 1, 2000);
        const QSharedPointer<ZuIIO> io = site.FindIO(ZuIdentify(QStringLiteral(".COM1.read")));
        const QSharedPointer<ZuIChannel> com = site.FindChannel(ZuIdentify(QStringLiteral(".COM1")));
        const QSharedPointer<ZuIProperty> value = site.FindProperty(ZuIdentify(QStringLiteral(".COM1.value")));
        const auto runOnce = [&] {
            io->PushTaskToChannel(*com, QSharedPointer<ZuIProgramControl>(new ZuSingleProgramControl));
        };
        const auto waitFor = [&](int expected) {
            QElapsedTimer waited;
            waited.start();
            while (value->GetValueString().toInt() != expected % 30000) {
                if (waited.elapsed() > 10000)
                    qFatal("an exchange through the channel was lost");
                QThread::usleep(200);
            }
        };
        // Sets the line up, and runs the requests a new line waits for quiet before.
        for (int i = 0; i <= ZuLineState::RequestsAfterSetUp; ++i) {
            const int before = *counter;
            runOnce();
            waitFor(before + 1);
        }
        const int start = *counter;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i)
            runOnce();
        waitFor(start + count);
        return count * 1e9 / timer.nsecsElapsed();
    };
    const auto clean = [&] {
        answer(QByteArray());
        return channel(trips, 9600);
    };
    const auto trailing = [&](long baudRate) {
        answer(QByteArray("\n"));
        const double rate = channel(trailingTrips, baudRate);
        answer(QByteArray());
        QThread::msleep(20); // the last trailing byte goes by
        return rate;
    };
    const auto raw = [&] {
        QSerialPort port(line.Port());
        if (!port.open(QIODevice::ReadWrite))
            qFatal("the raw port did not open");
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < trips; ++i) {
            sendAll(port, ReadRequest(1));
            if (!readReply(port))
                qFatal("no reply on the raw port");
        }
        return trips * 1e9 / timer.nsecsElapsed();
    };

    // Table 1b: the device keeps to the line's speed.
    const auto atLineSpeed = [&](long baudRate, bool pieces) {
        line.device.SetReply(ReadRequest(1), [counter, baudRate, pieces](const QByteArray &) {
            const QByteArray reply = ValueReply(1, ++*counter % 30000);
            const double characterMs = 10000.0 / baudRate;
            const double firstAt = 5 + 2 * characterMs;
            if (!pieces)
                return QList<ZuFakeSerialDevice::Chunk>{{qRound(firstAt + reply.size() * characterMs), reply}};
            QList<ZuFakeSerialDevice::Chunk> chunks;
            int sentAt = 0;
            for (int i = 0; i < reply.size(); ++i) {
                const int at = qRound(firstAt + (i + 1) * characterMs);
                chunks.append({at - sentAt, reply.mid(i, 1)});
                sentAt = at;
            }
            return chunks;
        });
        const double rate = channel(trailingTrips, baudRate);
        answer(QByteArray());
        return rate;
    };
    const QVector<QVector<double>> speeds = zubench::Interleave(
        kRounds, {[&] { return atLineSpeed(1200, false); }, [&] { return atLineSpeed(1200, true); },
                  [&] { return atLineSpeed(9600, false); }, [&] { return atLineSpeed(9600, true); }});

    const QVector<QVector<double>> figures = zubench::Interleave(
        kRounds, {clean, raw, [&] { return trailing(1200); }, [&] { return trailing(9600); }});
    const zubench::Stats channelStats = zubench::StatsOf(figures.at(0));
    const zubench::Stats rawStats = zubench::StatsOf(figures.at(1));
    const zubench::Stats slowStats = zubench::StatsOf(figures.at(2));
    const zubench::Stats fastStats = zubench::StatsOf(figures.at(3));
    out << "channel | raw | channel / raw (median) | load\n";
    out << zubench::Format(channelStats) << " | " << zubench::Format(rawStats) << " | "
        << QString::number(channelStats.median / rawStats.median, 'f', 2) << " | " << zubench::LoadAverage() << "\n";
    out << "trailing at 1200 baud | at 9600 baud | ms an exchange (median): raw, channel, trailing at 1200, at 9600\n";
    out << zubench::Format(slowStats) << " | " << zubench::Format(fastStats) << " | "
        << QString::number(1000 / rawStats.median, 'f', 2) << ", " << QString::number(1000 / channelStats.median, 'f', 2)
        << ", " << QString::number(1000 / slowStats.median, 'f', 2) << ", "
        << QString::number(1000 / fastStats.median, 'f', 2) << "\n";
    out << "a device at the line's speed, " << trailingTrips
        << " exchanges a round: whole | in pieces | pieces / whole (median) | load\n";
    for (int row = 0; row < 2; ++row) {
        const zubench::Stats whole = zubench::StatsOf(speeds.at(2 * row));
        const zubench::Stats pieces = zubench::StatsOf(speeds.at(2 * row + 1));
        out << (row == 0 ? "1200 baud: " : "9600 baud: ") << zubench::Format(whole, 1) << " | "
            << zubench::Format(pieces, 1) << " | " << QString::number(pieces.median / whole.median, 'f', 2) << " | "
            << zubench::LoadAverage() << "\n";
    }
    out.flush();
}

void clockPasses(QTextStream &out)
{
    out << "\nmicroseconds per clock pass (min / median / max of " << kRounds << " rounds)\n";
    out << "clock IOs | pass | bare loop | pass / bare (median) | load\n";
    for (const int count : {10, 100, 1000}) {
        ZuWorkSite site;
        QSharedPointer<ParkedChannel> channel(new ParkedChannel);
        site.AddChannel(channel);
        QSharedPointer<ZuDevice> device(new ZuDevice);
        device->SetChannelId(channel->GetIdentify());
        for (int i = 0; i < count; ++i) {
            QSharedPointer<ZuClockReadPropertyIO> io(new ZuClockReadPropertyIO);
            io->SetIdentify(QStringLiteral("r%1").arg(i));
            device->AddIO(io);
        }
        site.AddDevice(device);
        const auto drain = [&] { channel->Drain(); };

        const QVector<QVector<double>> figures = zubench::Interleave(
            kRounds, {[&] { return microsecondsPerRun([&] { site.RunWorkClock(0); }, drain); },
                      [&] {
                          return microsecondsPerRun(
                              [&] {
                                  for (const QSharedPointer<ZuIIO> &io : device->GetIOs())
                                      channel->PushTask(QSharedPointer<ZuITask>(
                                          new ZuReadTask(io->GetIdentify(), ZuITask::NormalPriority)));
                              },
                              drain);
                      }});
        const zubench::Stats pass = zubench::StatsOf(figures.at(0));
        const zubench::Stats bare = zubench::StatsOf(figures.at(1));
        out << count << " | " << zubench::Format(pass, 1) << " | " << zubench::Format(bare, 1) << " | "
            << QString::number(pass.median / bare.median, 'f', 2) << " | " << zubench::LoadAverage() << "\n";
        out.flush();
    }
}

void servedPasses(QTextStream &out)
{
    constexpr int ios = 25;
    constexpr int cycles = 50;
    constexpr int rounds = 3;
    out << "\nthe clock on a 100 ms cycle, " << ios << " clock IOs of one device on one pty, " << cycles
        << " cycles (min / median / max of " << rounds << " rounds)\n";
    const QTemporaryDir dir;
    const std::unique_ptr<ZuSerialLine> opened = openLine(out, dir);
    if (!opened)
        return;
    ZuSerialLine &line = *opened;
    for (int i = 1; i <= ios; ++i)
        AnswerWith(line.device, i, 1000 + i);

    const auto run = [&](double &passesPerSecond) {
        CountingSite site;
        site.SetCycle(100);
        AddPolledDevice(site, MakeComChannel(1, line.Port()), ios, 2000);

        int heardBefore = 0;
        for (int i = 1; i <= ios; ++i)
            heardBefore += line.device.Heard(ReadRequest(i));
        QElapsedTimer timer;
        timer.start();
        site.StartClock();
        while (site.passes < cycles + 1)
            QThread::msleep(5);
        site.EndClock();
        const double seconds = timer.nsecsElapsed() / 1e9;
        const int passes = site.passes;
        // What the last pass queued is still served; an IO whose exchange was still waiting when
        // a pass came was not asked again, and counts as not served.
        const auto heard = [&] {
            int count = -heardBefore;
            for (int i = 1; i <= ios; ++i)
                count += line.device.Heard(ReadRequest(i));
            return count;
        };
        QElapsedTimer drain;
        drain.start();
        while (heard() < passes * ios && drain.elapsed() < 5000)
            QThread::msleep(10);
        passesPerSecond = passes / seconds;
        return 100.0 * heard() / (passes * ios);
    };

    QVector<double> served;
    QVector<double> rates;
    for (int round = 0; round < rounds; ++round) {
        double rate = 0;
        served.append(run(rate));
        rates.append(rate);
    }
    out << "exchanges served, % of asked | passes per second | load\n";
    out << zubench::Format(zubench::StatsOf(served), 1) << " | " << zubench::Format(zubench::StatsOf(rates), 2)
        << " | " << zubench::LoadAverage() << "\n";
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int trips = argc > 1 ? QByteArray(argv[1]).toInt() : 300;
    roundTrips(out, trips);
    clockPasses(out);
    servedPasses(out);
    return 0;
}
