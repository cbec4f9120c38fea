// What the configuration library spends on device scripts, beside the scripts' own work.
//
// Table 1, one accept run for a device among 10, 100 and 1000 properties, microseconds per run:
//   accept  - ZuAPropertyIO::AcceptResultPackage on a complete reply: rewrite, an engine of the
//             thread's pool, evaluation, two values set through the device (with notifications);
//   scripts - the scripts' own work: the same rewritten text, compiled once, evaluated in one
//             engine against a bare object that holds the same reply bytes and sets the same two
//             property values;
//   rewrite - ZuScriptRewriter::Rewrite alone (a part of accept).
//
// Table 2, exchanges per second for 1 and 25 clock IOs on one channel whose line is in memory
// (the device answers at once, so only the library and the scripts cost time):
//   library - clock passes (RunWorkClock: request scripts) and the channel's thread (write, read
//             with the accept script's completeness check, accept script setting the value); the
//             next pass is pushed when the last exchange of the pass has been read. With one IO
//             the channel's thread is idle between exchanges and picks each task up at its next
//             pause slice (10 ms);
//   scripts - the same three scripts of an exchange (request, check, accept) evaluated back to
//             back in one engine against a bare object.
//
// Contenders of a row run in turn, 5 rounds; each figure is min / median / max, with the load
// average when the row was measured. Run: bench_configuration
#include "ZuBytePackage.h"
#include "ZuConfigTestSite.h"
#include "ZuIPropertyLooper.h"
#include "ZuScript.h"
#include "ZuScriptRewriter.h"
#include "ZuSerialTestSite.h"
#include "configuration_rounds.h"

#include "ZuChannel/ZuAReadWriteChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QScriptEngine>
#include <QScriptProgram>
#include <QSemaphore>
#include <QTextStream>

#include <functional>

using namespace zuconfiguration;
using namespace zutest;

namespace {

constexpr int kRounds = 5;

const QString kAcceptScript = QStringLiteral(
    "if (Package.GetSize() < 4) return false;\n"
    "p0 = Package.Get(1);\n"
    "p1 = Package.Get(2) * 256 + (Package.Get(3) & 0xFF) + p3;\n"
    "return true;");

// Microseconds per call of fn, over at least 200 ms and 20 calls.
double microsecondsPerRun(const std::function<void()> &fn)
{
    fn(); // warm up
    QElapsedTimer timer;
    timer.start();
    int runs = 0;
    while (runs < 20 || timer.elapsed() < 200) {
        fn();
        ++runs;
    }
    return timer.nsecsElapsed() / 1000.0 / runs;
}

// What a script run talks to, with nothing around it: the bytes, and the values set straight
// into the properties.
class BareScriptObject : public QObject
{
    Q_OBJECT

public:
    QByteArray bytes;
    bool canSetValue = true;
    QHash<QString, ZuIProperty *> properties; // by the name the rewritten script uses

    Q_INVOKABLE void SetValue(const QString &id, const QString &value)
    {
        if (!canSetValue)
            return;
        if (ZuIProperty *property = properties.value(id))
            property->SetValueString(value);
    }
    Q_INVOKABLE void PushByte(int c) { bytes.append(char(c & 0xFF)); }
    Q_INVOKABLE int GetByte(int index) const
    {
        return index >= 0 && index < bytes.size() ? int(qint8(bytes.at(index))) : 0;
    }
    Q_INVOKABLE int GetByteSize(int = 0) const { return bytes.size(); }
};

// The scripts of one device, rewritten as a run would rewrite them, compiled once and run in one
// engine against a bare object.
class BareScripts
{
public:
    BareScripts(ZuWorkSite &site, ZuDevice &device)
        : m_site(site)
        , m_device(device)
    {
        m_engine.globalObject().setProperty(QStringLiteral("ZuScript"), m_engine.newQObject(&object));
        struct Names : ZuIPropertyLooper
        {
            QHash<QString, ZuIProperty *> &properties;
            QString device;
            explicit Names(QHash<QString, ZuIProperty *> &target) : properties(target) {}
            bool OnProperty(ZuIProperty &property) override
            {
                const QString id = property.GetIdentify().ToString();
                properties.insert(id, &property);
                if (id.startsWith(device + QLatin1Char('.')))
                    properties.insert(id.mid(device.size() + 1), &property);
                return true;
            }
        } names(object.properties);
        names.device = device.GetIdentify().ToString();
        site.LoopProperty(names);
    }

    QScriptProgram Compile(const QString &source)
    {
        const IOArguments none;
        ZuScriptRewriter rewriter(none, &m_site, &m_device, false);
        const ZuScriptRewriter::Result rewritten = rewriter.Rewrite(source);
        for (const auto &global : rewritten.globals)
            m_engine.globalObject().setProperty(global.first, global.second);
        return QScriptProgram(QStringLiteral("f = function() { ") + rewritten.text + QStringLiteral("\n}\nf();"));
    }

    QScriptValue Run(const QScriptProgram &program, const QByteArray &bytes, bool canSetValue)
    {
        object.bytes = bytes;
        object.canSetValue = canSetValue;
        return m_engine.evaluate(program);
    }

    BareScriptObject object;

private:
    ZuWorkSite &m_site;
    ZuDevice &m_device;
    QScriptEngine m_engine;
};

// A channel whose line is in memory: the device answers each read request ("R n") at once with
// its value reply ("V n hi lo ;"), which the read offers to the IO's accept script as a serial
// read does once the reply is complete.
class MemoryLine : public ZuAReadWriteChannel
{
public:
    MemoryLine() { SetIdentify(QStringLiteral("COM1")); }
    ~MemoryLine() override { EndAndFinish(); }

    ChannelKind GetChannelKind() const override { return Com232Channel; }

    bool Write(const QSharedPointer<ZuIPackage> &package) const override
    {
        m_request = package->ToByteArray(); // the channel's thread only
        return true;
    }

    QSharedPointer<ZuIPackage> Read(const ZuIdentify &ioId) override
    {
        const QSharedPointer<ZuIIO> io = GetWorkSite()->FindIO(ioId);
        const int device = m_request.size() > 1 ? int(m_request.at(1)) : 0;
        const QSharedPointer<ZuIPackage> reply(new ZuBytePackage(ValueReply(device, ++m_value % 30000)));
        if (!io || !io->AcceptResultPackage(*reply, true))
            qFatal("the accept script refused a complete reply");
        reads.release();
        return reply;
    }

    QSemaphore reads;

private:
    mutable QByteArray m_request;
    int m_value = 0;
};

// Table 1: one accept run.
void acceptRuns(QTextStream &out)
{
    out << "one accept run, microseconds (min / median / max of " << kRounds << " rounds)\n";
    out << "properties | accept | scripts | rewrite | accept / scripts (median) | load\n";
    for (const int total : {10, 100, 1000}) {
        ZuWorkSite site;
        QSharedPointer<ZuDevice> target;
        for (int d = 0; d < total / 10; ++d) {
            QSharedPointer<ZuDevice> device(new ZuDevice);
            device->SetChannelId(ZuIdentify(QStringLiteral(".COM%1").arg(d + 1)));
            for (int p = 0; p < 10; ++p)
                device->AddProperty(MakeProperty(IntProperty, QStringLiteral("p%1").arg(p), QStringLiteral("1")));
            site.AddDevice(device);
            if (!target)
                target = device;
        }
        QSharedPointer<ZuClockReadPropertyIO> io(new ZuClockReadPropertyIO);
        io->SetAcceptScript(kAcceptScript);
        target->AddIO(io);
        const QByteArray bytes("\x01\x07\x01\x02", 4);
        const ZuBytePackage reply(bytes);

        BareScripts bare(site, *target);
        const QScriptProgram program = bare.Compile(kAcceptScript);
        if (!bare.Run(program, bytes, true).toBool() || !io->AcceptResultPackage(reply, false))
            qFatal("the accept script did not take the reply");

        const QVector<QVector<double>> figures = zubench::Interleave(
            kRounds, {[&] { return microsecondsPerRun([&] { io->AcceptResultPackage(reply, false); }); },
                      [&] { return microsecondsPerRun([&] { bare.Run(program, bytes, true); }); },
                      [&] {
                          return microsecondsPerRun([&] {
                              const IOArguments none;
                              ZuScriptRewriter rewriter(none, &site, target.data(), false);
                              rewriter.Rewrite(kAcceptScript);
                          });
                      }});
        const zubench::Stats accept = zubench::StatsOf(figures.at(0));
        const zubench::Stats scripts = zubench::StatsOf(figures.at(1));
        out << total << " | " << zubench::Format(accept) << " | " << zubench::Format(scripts, 1) << " | "
            << zubench::Format(zubench::StatsOf(figures.at(2))) << " | "
            << QString::number(accept.median / scripts.median, 'f', 1) << " | " << zubench::LoadAverage() << "\n";
        out.flush();
    }
}

// Table 2: exchanges per second.
void exchanges(QTextStream &out)
{
    out << "\nexchanges per second on a line in memory (min / median / max of " << kRounds << " rounds)\n";
    out << "clock IOs | library | scripts | library / scripts (median) | load\n";
    for (const int count : {1, 25}) {
        ZuWorkSite site;
        QSharedPointer<MemoryLine> line(new MemoryLine);
        const QSharedPointer<ZuDevice> device = AddPolledDevice(site, line, count, 2000);

        const auto pass = [&] {
            site.RunWorkClock(0);
            line->reads.acquire(count);
        };
        pass(); // starts the channel's thread

        BareScripts bare(site, *device);
        const QScriptProgram request = bare.Compile(PolledRequestScript(1));
        const QScriptProgram accept = bare.Compile(PolledAcceptScript(1));
        int value = 0;
        const auto bareExchange = [&] {
            bare.Run(request, QByteArray(), false);
            const QByteArray reply = ValueReply(1, ++value % 30000);
            if (!bare.Run(accept, reply, false).toBool() || !bare.Run(accept, reply, true).toBool())
                qFatal("the accept script did not take the reply");
        };

        const QVector<QVector<double>> figures = zubench::Interleave(
            kRounds, {[&] {
                          QElapsedTimer timer;
                          timer.start();
                          int done = 0;
                          while (timer.elapsed() < 500) {
                              pass();
                              done += count;
                          }
                          return done * 1e9 / timer.nsecsElapsed();
                      },
                      [&] { return 1e6 / microsecondsPerRun(bareExchange); }});
        const zubench::Stats library = zubench::StatsOf(figures.at(0));
        const zubench::Stats scripts = zubench::StatsOf(figures.at(1));
        out << count << " | " << zubench::Format(library) << " | " << zubench::Format(scripts) << " | "
            << QString::number(library.median / scripts.median, 'f', 3) << " | " << zubench::LoadAverage() << "\n";
        out.flush();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    acceptRuns(out);
    exchanges(out);
    return 0;
}

#include "bench_configuration.moc"
