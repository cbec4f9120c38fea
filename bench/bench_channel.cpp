// Serial channels and the work clock against plain loops, in one run.
//
// Round trips per second on a socat pair, the fake test device answering on the far end:
//   channel - an IO run through a COM channel: request script, queue, channel thread, write,
//             polled read with the accept script per chunk, accept script setting the value;
//   raw     - a QSerialPort ping-pong of the same bytes, no scripts;
//   bare    - the same scripts and bytes in a plain loop on one QSerialPort, no queue or thread.
// The aim: the channel at least half the slower of raw and bare.
//
// Microseconds per clock pass over 10, 100 and 1000 clock IOs, beside a bare loop that pushes
// the same read tasks onto the same channel. The aim: a pass at most 1.5 times the bare loop.
//
// Run: bench_channel [round trips]  (needs socat)
#include "ZuBytePackage.h"
#include "ZuReadTask.h"
#include "ZuSerialTestSite.h"
#include "ZuSingleProgramControl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

using namespace zuconfiguration;
using namespace zutest;

namespace {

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

// Reads from port until accept says the bytes are complete; false after 2 s.
bool readReply(QSerialPort &port, const std::function<bool(const QByteArray &)> &accept)
{
    QByteArray reply;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000) {
        if (!port.waitForReadyRead(10))
            continue;
        reply += port.readAll();
        if (accept(reply))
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int trips = argc > 1 ? QByteArray(argv[1]).toInt() : 300;

    if (!ZuSocatPair::Available()) {
        out << "socat is not installed: no round trips\n";
    } else {
        QTemporaryDir dir;
        ZuSerialLine line(dir.filePath(QStringLiteral("line")));
        if (!line.Open())
            return 1;
        auto counter = QSharedPointer<std::atomic<int>>::create(0);
        line.device.SetReply(ReadRequest(1), [counter](const QByteArray &) {
            return QList<ZuFakeSerialDevice::Chunk>{{0, ValueReply(1, ++*counter % 30000)}};
        });

        double channelRate = 0;
        {
            ZuWorkSite site;
            AddSerialDevice(site, MakeComChannel(1, line.Port()), 1, 2000);
            const QSharedPointer<ZuIIO> io = site.FindIO(ZuIdentify(QStringLiteral(".COM1.read")));
            const QSharedPointer<ZuIChannel> channel = site.FindChannel(ZuIdentify(QStringLiteral(".COM1")));
            const QSharedPointer<ZuIProperty> value = site.FindProperty(ZuIdentify(QStringLiteral(".COM1.value")));
            const auto runOnce = [&] {
                io->PushTaskToChannel(*channel, QSharedPointer<ZuIProgramControl>(new ZuSingleProgramControl));
            };
            const auto waitFor = [&](int expected) {
                while (value->GetValueString().toInt() != expected % 30000)
                    QThread::usleep(200);
            };
            runOnce(); // sets the line up
            waitFor(1);
            const int start = 1;
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < trips; ++i)
                runOnce();
            waitFor(start + trips);
            channelRate = trips * 1000.0 / timer.elapsed();
        }

        QSerialPort port(line.Port());
        if (!port.open(QIODevice::ReadWrite))
            return 1;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < trips; ++i) {
            sendAll(port, ReadRequest(1));
            if (!readReply(port, [](const QByteArray &reply) { return reply.size() >= 5; }))
                return 1;
        }
        const double rawRate = trips * 1000.0 / timer.elapsed();

        // The same scripts, without queue or thread.
        ZuWorkSite site;
        AddSerialDevice(site, MakeComChannel(1, line.Port()), 1, 2000);
        const QSharedPointer<ZuIIO> io = site.FindIO(ZuIdentify(QStringLiteral(".COM1.read")));
        timer.restart();
        for (int i = 0; i < trips; ++i) {
            sendAll(port, io->CreateRequestPackage(IOArguments())->ToByteArray());
            QByteArray complete;
            if (!readReply(port, [&](const QByteArray &reply) {
                    complete = reply;
                    return io->AcceptResultPackage(ZuBytePackage(reply), true);
                })) {
                return 1;
            }
            io->AcceptResultPackage(ZuBytePackage(complete), false);
        }
        const double bareRate = trips * 1000.0 / timer.elapsed();

        const double slower = qMin(rawRate, bareRate);
        out << "round trips/s over " << trips << ": channel " << qRound(channelRate) << ", raw " << qRound(rawRate)
            << ", bare " << qRound(bareRate) << "; channel / slower " << QString::number(channelRate / slower, 'f', 2)
            << " (aim >= 0.5)\n";
        out.flush();
    }

    out << "clock IOs  pass(us)  bare(us)  pass/bare (aim <= 1.5)\n";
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

        const double pass = microsecondsPerRun([&] { site.RunWorkClock(0); }, drain);
        const double bare = microsecondsPerRun(
            [&] {
                for (const QSharedPointer<ZuIIO> &io : device->GetIOs())
                    channel->PushTask(QSharedPointer<ZuITask>(new ZuReadTask(io->GetIdentify(), ZuITask::NormalPriority)));
            },
            drain);
        out << qSetFieldWidth(9) << count << qSetFieldWidth(10) << QString::number(pass, 'f', 1) << qSetFieldWidth(10)
            << QString::number(bare, 'f', 1)
            << qSetFieldWidth(0) << "  " << QString::number(pass / bare, 'f', 2) << "\n";
        out.flush();
    }
    return 0;
}
