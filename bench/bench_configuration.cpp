// The cost of turning an accept script into plain script text, for a device among 10, 100 and 1000
// properties. Per size it times, in microseconds per run:
//   accept  - ZuAPropertyIO::AcceptResultPackage: rewrite, new engine, evaluate, call, two values set;
//   bare    - the same rewritten text in a new engine, evaluated and called, the same values set;
//   rewrite - ZuScriptRewriter::Rewrite alone;
//   regex   - for comparison, one search per name and form with a regular expression built for it.
// The aim: at 100 properties the rewrite costs at most the bare run.
#include "ZuBytePackage.h"
#include "ZuConfigTestSite.h"
#include "ZuIPropertyLooper.h"
#include "ZuScript.h"
#include "ZuScriptRewriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScriptEngine>
#include <QTextStream>

#include <functional>

using namespace zuconfiguration;

namespace {

const QString kAcceptScript = QStringLiteral(
    "if (Package.GetSize() < 4) return false;\n"
    "p0 = Package.Get(1);\n"
    "p1 = Package.Get(2) * 256 + (Package.Get(3) & 0xFF) + p3;\n"
    "return true;");

// Microseconds per call of fn, over at least 300 ms and 20 calls.
double microsecondsPerRun(const std::function<void()> &fn)
{
    fn(); // warm up
    QElapsedTimer timer;
    timer.start();
    int runs = 0;
    while (runs < 20 || timer.elapsed() < 300) {
        fn();
        ++runs;
    }
    return timer.nsecsElapsed() / 1000.0 / runs;
}

// The older way: a regular expression per name and form, over the whole text.
int regexPerName(const QString &source, ZuIWorkSite &site, ZuIDevice &device)
{
    struct Names : ZuIPropertyLooper
    {
        QStringList names;
        bool OnProperty(ZuIProperty &property) override
        {
            names.append(property.GetIdentify().ToString());
            return true;
        }
    } looper;
    site.LoopProperty(looper);
    const ZuIdentify deviceId = device.GetIdentify();
    QStringList forms = looper.names;
    for (const QString &name : looper.names) {
        forms.append(name.mid(1));
        if (deviceId.Contains(ZuIdentify(name)))
            forms.append(ZuIdentify(name).CutParent(deviceId).ToString());
    }
    int found = 0;
    for (const QString &form : forms) {
        const QString escaped = QRegularExpression::escape(form);
        const QRegularExpression assignment(QStringLiteral("(?<![\\w$.\"])") + escaped
                                            + QStringLiteral("(?![\\w$\"])\\s*=(?!=)[\\s\\S]+?;"));
        const QRegularExpression read(QStringLiteral("(?<![\\w$.\"])") + escaped + QStringLiteral("(?![\\w$\"])"));
        found += assignment.match(source).hasMatch() + read.match(source).hasMatch();
    }
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out << "properties  accept(us)  bare(us)  rewrite(us)  regex-per-name(us)\n";

    for (const int total : {10, 100, 1000}) {
        ZuWorkSite site;
        QSharedPointer<ZuDevice> target;
        for (int d = 0; d < total / 10; ++d) {
            QSharedPointer<ZuDevice> device(new ZuDevice);
            device->SetChannelId(ZuIdentify(QStringLiteral(".COM%1").arg(d + 1)));
            for (int p = 0; p < 10; ++p)
                device->AddProperty(zutest::MakeProperty(IntProperty, QStringLiteral("p%1").arg(p), QStringLiteral("1")));
            site.AddDevice(device);
            if (!target)
                target = device;
        }
        QSharedPointer<ZuClockReadPropertyIO> io(new ZuClockReadPropertyIO);
        io->SetAcceptScript(kAcceptScript);
        target->AddIO(io);
        const ZuBytePackage reply(QByteArray("\x01\x07\x01\x02", 4));

        const double accept = microsecondsPerRun([&] { io->AcceptResultPackage(reply, false); });

        ZuScriptRewriter rewriter(IOArguments(), &site, target.data(), false);
        const ZuScriptRewriter::Result rewritten = rewriter.Rewrite(kAcceptScript);
        const QString text = QStringLiteral("f = function() { ") + rewritten.text + QStringLiteral("\n}");
        const double bare = microsecondsPerRun([&] {
            ZuScript object(&site, target.data(), true, false);
            QScriptEngine engine;
            engine.globalObject().setProperty(QStringLiteral("ZuScript"), engine.newQObject(&object));
            for (const auto &global : rewritten.globals)
                engine.globalObject().setProperty(global.first, global.second);
            QScriptValue function = engine.evaluate(text);
            function.call(QScriptValue());
        });

        const double rewrite = microsecondsPerRun([&] {
            ZuScriptRewriter each(IOArguments(), &site, target.data(), false);
            each.Rewrite(kAcceptScript);
        });
        const double regex = microsecondsPerRun([&] { regexPerName(kAcceptScript, site, *target); });

        out << qSetFieldWidth(10) << total << qSetFieldWidth(12) << qRound(accept) << qSetFieldWidth(10)
            << qRound(bare) << qSetFieldWidth(13) << qRound(rewrite) << qSetFieldWidth(20) << qRound(regex)
            << qSetFieldWidth(0) << "\n";
        out.flush();
    }
    return 0;
}
