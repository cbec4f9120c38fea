#include "ZuConfigTestSite.h"
#include "ZuRunawayScripts.h"
#include "ZuException.h"
#include "ZuIThread.h"
#include "ZuScriptInstrumenter.h"
#include "ZuScriptRewriter.h"
#include "ZuScriptSharedUse.h"
#include "ZuScript.h"
#include "ZuTestChild.h"
#include "ZuTestLogCapture.h"

#include <QScriptEngine>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>

#include <pthread.h>
#include <time.h>

using namespace zuconfiguration;
using namespace zutest;

namespace {

// A script object that records the IO calls instead of running them.
class RecordingScript : public ZuScript
{
public:
    using ZuScript::ZuScript;
    void CallIO(const QString &param) override
    {
        calls.append(param);
        if (onCall)
            onCall(param);
    }
    QStringList calls;
    // Called with each IO call, on the run's thread.
    static std::function<void(const QString &)> onCall;
};

std::function<void(const QString &)> RecordingScript::onCall;

// What a bare QScriptEngine makes of a script's source, run as a function's body; an error
// there says so in error.
QString bareEngineResult(const QString &source, QString &error)
{
    QScriptEngine bare;
    const QScriptValue result = bare.evaluate(QStringLiteral("(function () {\n") + source + QStringLiteral("\n})()"));
    if (bare.hasUncaughtException())
        error = result.toString();
    return result.toString();
}

// A limit that honest work of these tests never meets, on a machine however busy: a run that must
// answer as the engine does is judged by its answer, not by how long a busy machine took.
constexpr int HonestWorkLimitMs = 120000;

// A run of source ends as in a bare engine, with the same result.
void runsAsInABareEngine(const QString &source)
{
    QString error;
    const QString expected = bareEngineResult(source, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    ZuScript::SetRunTimeLimit(HonestWorkLimitMs);
    ZuScript script(nullptr, nullptr, false, false);
    QString result;
    QCOMPARE(FailureOf([&] { result = script.Run(source).toString(); }), QString());
    QCOMPARE(result, expected);
}

// Rows whose script would take the process down if a guard let it through run in a child process:
// true in the child, which then runs the row; in the test process the child's outcome is judged
// (it must end as a test that passed) and false is answered.
bool inChildProcess(const char *inChild, const char *function)
{
    if (qEnvironmentVariableIsSet(inChild))
        return true;
    const ZuTestChildOutcome child = RunTestFunctionInChild(
        QString::fromLatin1(function) + QLatin1Char(':') + QString::fromUtf8(QTest::currentDataTag()),
        {{QString::fromLatin1(inChild), QStringLiteral("1")}, {QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1")}});
    if (QTest::qVerify(child.ran, "child.ran", qPrintable(QStringLiteral("the run took its process down: ") + child.output),
                       __FILE__, __LINE__))
        QTest::qVerify(child.passed, "child.passed", qPrintable(child.output), __FILE__, __LINE__);
    return false;
}

// A run of source in a fresh engine answers expected, or with a leading "!", fails with a text
// that starts with the rest.
void answersOrFails(const QString &source, const QString &expected)
{
    ZuScript script(nullptr, nullptr, false, false);
    QString answer;
    const QString failure = FailureOf([&] { answer = script.Run(source).toString(); });
    if (expected.startsWith(QLatin1Char('!'))) {
        QVERIFY2(failure.startsWith(expected.mid(1)), qPrintable(failure));
    } else {
        QCOMPARE(failure, QString());
        QCOMPARE(answer, expected);
    }
}

// Runs body on a thread of its own and waits for it at most deadlineMs: a shape that hangs fails
// the test program instead of blocking the suite until its time-out.
void endsWithin(int deadlineMs, const std::function<void()> &body)
{
    const std::unique_ptr<QThread> thread(QThread::create(body));
    thread->start();
    if (!thread->wait(deadlineMs))
        qFatal("%s: the run did not end within %d ms", QTest::currentDataTag(), deadlineMs);
}

// The processor time this process has used, in milliseconds: the work it did, which a busy machine
// does not stretch as it stretches the time on the clock.
qint64 processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// One run of source under a limit of limitMs, on a thread of its own (endsWithin), whose engine is
// made first: how long the run took (on the clock, and in processor time), how it failed and
// what it answered. "RUN_START_MS" in source is replaced by the clock's time (Date.now()) just
// before the run began: a script can tell from it at least how much of its limit it has left.
struct TimedRun
{
    qint64 elapsedMs = 0;
    qint64 cpuMs = 0;
    QString failure;
    QString answer;
};

TimedRun runTimed(int limitMs, const QString &source)
{
    ZuScript::SetRunTimeLimit(limitMs);
    TimedRun run;
    endsWithin(limitMs + 30000, [&] {
        ZuScript script(nullptr, nullptr, false, false);
        script.Run(QStringLiteral("return 1;"));
        QString started = source;
        started.replace(QLatin1String("RUN_START_MS"), QString::number(QDateTime::currentMSecsSinceEpoch()));
        QElapsedTimer timer;
        const qint64 cpuAtStart = processCpuMs();
        timer.start();
        run.failure = FailureOf([&] { run.answer = script.Run(started).toString(); });
        run.elapsedMs = timer.elapsed();
        run.cpuMs = processCpuMs() - cpuAtStart;
    });
    return run;
}

// The CPU time a thread has used so far, read from any thread of the process; -1 when it cannot be
// read.
qint64 cpuTimeMs(clockid_t clock)
{
    timespec time{};
    if (clock_gettime(clock, &time) != 0)
        return -1;
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

// One run of source under a limit of limitMs, on a thread of its own, asked to end (as ZuIThread
// ends its thread) once it has used stopAtCpuMs of CPU time, if it runs that long (0: never):
// how it failed, and the CPU time it used after it was asked. Both the work before the stop and
// the work after it are counted in the thread's CPU time, which the machine's load does not
// lengthen (the run's own limit would come after less work on a busy machine).
struct StoppedRun
{
    QString failure;
    qint64 cpuAfterStopMs = 0;
};

StoppedRun runStoppedAt(int limitMs, qint64 stopAtCpuMs, const QString &source)
{
    ZuScript::SetRunTimeLimit(limitMs);
    StoppedRun run;
    clockid_t clock{};
    qint64 cpuAtStart = -1;
    qint64 cpuAtEnd = -1;
    QSemaphore started, ended, read;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        ZuScript script(nullptr, nullptr, false, false);
        script.Run(QStringLiteral("return 1;"));
        pthread_getcpuclockid(pthread_self(), &clock);
        cpuAtStart = cpuTimeMs(clock);
        started.release();
        run.failure = FailureOf([&] { script.Run(source); });
        cpuAtEnd = cpuTimeMs(clock);
        ended.release();
        read.acquire(); // the clock stays the thread's until it has been read
    }));
    thread->start();
    started.acquire();
    const qint64 stopAt = stopAtCpuMs > 0 ? cpuAtStart + stopAtCpuMs : -1;
    qint64 cpuAtStop = -1;
    const QDeadlineTimer hang(limitMs + 60000);
    while (!ended.tryAcquire(1, 1)) {
        if (hang.hasExpired())
            qFatal("%s: the run did not end", QTest::currentDataTag());
        if (stopAt < 0 || cpuAtStop >= 0)
            continue;
        const qint64 cpu = cpuTimeMs(clock);
        if (cpu >= stopAt) {
            thread->requestInterruption();
            cpuAtStop = cpu;
        }
    }
    read.release();
    thread->wait();
    if (cpuAtStart < 0 || cpuAtEnd < 0)
        qFatal("%s: the CPU time of the run's thread cannot be read", QTest::currentDataTag());
    run.cpuAfterStopMs = cpuAtStop < 0 ? 0 : cpuAtEnd - cpuAtStop;
    return run;
}

// A run of source under a limit of limitMs (runTimed) does no more than withinMs of work (processor
// time: the unstoppable work a guard must prevent costs that however busy the machine is) and
// ends with the answer expected, or with a failure that starts with expected after its "!".
// expected may name several outcomes, split by "|", where the time the run has left decides.
void checkTimedRun(int limitMs, int withinMs, const QString &source, const QString &expected)
{
    const TimedRun run = runTimed(limitMs, source);
    const QString seen = QStringLiteral("%1 ms of work, %2 ms on the clock: %3%4")
                             .arg(run.cpuMs)
                             .arg(run.elapsedMs)
                             .arg(run.failure, run.answer.left(200));
    QVERIFY2(run.cpuMs < withinMs, qPrintable(seen));
    const QStringList outcomes = expected.split(QLatin1Char('|'));
    const bool expectedOutcome = std::any_of(outcomes.begin(), outcomes.end(), [&run](const QString &outcome) {
        if (outcome.startsWith(QLatin1Char('!')))
            return run.failure.startsWith(outcome.mid(1));
        return run.failure.isEmpty() && run.answer == outcome;
    });
    QVERIFY2(expectedOutcome, qPrintable(seen));
}

// "id=value" entries.
IOArguments argumentsFrom(ZuConfigTestSite &fixture, const QStringList &entries)
{
    IOArguments arguments;
    for (const QString &entry : entries) {
        const QString id = entry.section(QLatin1Char('='), 0, 0);
        const QString value = entry.section(QLatin1Char('='), 1);
        ZuFieldPtr field;
        if (const QSharedPointer<ZuIProperty> property = fixture.site.FindProperty(ZuIdentify(id)))
            field = property->CloneValueField();
        else
            field.reset(new ZuFieldOwnValueT<QJsonObject, QString, int>(id));
        field->FromString(value);
        arguments.append(qMakePair(ZuIdentify(id), field));
    }
    return arguments;
}


} // namespace

class TestZuScript : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ZuScript::SetRunTimeLimit(ZuScript::DefaultRunTimeLimitMs); }
    void rewriting_data();
    void rewriting();
    void kindsReadAsTheirType_data();
    void kindsReadAsTheirType();
    void valuesNeverBecomeScript();
    void bracketTextIsNoScriptNorSteps();
    void engine_data();
    void engine();
    void failuresInsideCallsKeepTheirText();
    void setValueRouting();
    void runawayLoopIsAborted();
    void checksGoIn_data();
    void checksGoIn();
    void everyLoopShapeStopsAtTheLimit_data();
    void everyLoopShapeStopsAtTheLimit();
    void endingThreadStopsTheRun();
    void nestedRunEndsWithTheOuterLimit();
    void sharedUse_data();
    void sharedUse();
    void runsShareNoGlobals_data();
    void runsShareNoGlobals();
    void rewriterFindsUnusualNames();
    void runsStartInANewEnginesWorld_data();
    void runsStartInANewEnginesWorld();
    void scriptsMeanWhatABareEngineMakesOfThem_data();
    void scriptsMeanWhatABareEngineMakesOfThem();
    void limitShapesEndAtTheLimit_data();
    void limitShapesEndAtTheLimit();
    void runPastItsLimitFails();
    void nothingOfTheThreadRunsInsideARun();
    void codeMadeAtRunTimeWorksAsInABareEngine_data();
    void codeMadeAtRunTimeWorksAsInABareEngine();
    void textMethodsWorkAsInABareEngine_data();
    void textMethodsWorkAsInABareEngine();
    void reviverThatPutsAccessorsOnItsHolderEndsWithoutHarm_data();
    void reviverThatPutsAccessorsOnItsHolderEndsWithoutHarm();
    void nativeWorkEndsAtTheLimit_data();
    void nativeWorkEndsAtTheLimit();
    void keyListsAreBoundedByTheTimeLeft_data();
    void keyListsAreBoundedByTheTimeLeft();
    void textsMadeByNativesAreBounded_data();
    void textsMadeByNativesAreBounded();
    void joinsWorkAsInABareEngine_data();
    void joinsWorkAsInABareEngine();
    void jsonParseAnswersAsTheEngine_data();
    void jsonParseAnswersAsTheEngine();
    void forInWorksAsInABareEngine_data();
    void forInWorksAsInABareEngine();
    void forInLeftSideAsInABareEngine_data();
    void forInLeftSideAsInABareEngine();
    void scriptsThatCrashABareEngineEndWithoutHarm_data();
    void scriptsThatCrashABareEngineEndWithoutHarm();
    void nestingBoundHoldsOnASmallStack();
    void guardsAreNamedAsTheNatives();
    void loopStateCannotBeTakenOver_data();
    void loopStateCannotBeTakenOver();
    void forInKeepsItsPlaceInEveryStatement_data();
    void forInKeepsItsPlaceInEveryStatement();
    void guardedWorkEndsSoonAfterTheLimit_data();
    void guardedWorkEndsSoonAfterTheLimit();
    void runsOwnNativesCalledByNameGainNothing_data();
    void runsOwnNativesCalledByNameGainNothing();
    void directEvalSeesItsCallersScope_data();
    void directEvalSeesItsCallersScope();
};

void TestZuScript::rewriting_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("ioCalls");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("initialBytes");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("values"); // "id=value" after the run
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QByteArray>("bytes");

    const QStringList unchanged{".COM1.temp=20", ".COM1.hum=55.5"};
    QTest::newRow("no names: brackets are arrays, Package works")
        << "var a = [1, 2]; Package.Push(a[1]); return a.length;" << false << QStringList() << QByteArray() << "2"
        << unchanged << QStringList() << QByteArray("\x02", 1);
    QTest::newRow("assignment sets") << "temp = 5;" << false << QStringList() << QByteArray() << "undefined"
                                     << QStringList{".COM1.temp=5"} << QStringList() << QByteArray();
    QTest::newRow("read is the value") << "x = temp + 1; Package.Push(x);" << false << QStringList() << QByteArray()
                                       << "undefined" << unchanged << QStringList() << QByteArray("\x15", 1);
    QTest::newRow("quoted name stays") << "return \"temp\";" << false << QStringList() << QByteArray() << "temp"
                                       << unchanged << QStringList() << QByteArray();
    QTest::newRow("a temp temp b") << "return temp*temp;" << false << QStringList() << QByteArray() << "400"
                                   << unchanged << QStringList() << QByteArray();
    QTest::newRow("whole names, == compares")
        << "var attempt = 1; var mytemp = 2; if (temp == 20) return attempt + mytemp; return -1;" << false
        << QStringList() << QByteArray() << "3" << unchanged << QStringList() << QByteArray();
    QTest::newRow("member of another object") << "var o = {}; o.temp = 4; return o.temp;" << false << QStringList()
                                              << QByteArray() << "4" << unchanged << QStringList() << QByteArray();
    QTest::newRow("names at both ends, read is the snapshot")
        << "temp = 7; return temp" << false << QStringList() << QByteArray() << "20" << QStringList{".COM1.temp=7"}
        << QStringList() << QByteArray();
    QTest::newRow("assigned value reads the same name") << "temp = temp + 1;" << false << QStringList()
                                                         << QByteArray() << "undefined"
                                                         << QStringList{".COM1.temp=21"} << QStringList()
                                                         << QByteArray();
    QTest::newRow("full and work-site names")
        << ".COM1.hum = 1.5; return COM1.temp;" << false << QStringList() << QByteArray() << "20"
        << QStringList{".COM1.hum=1.5"} << QStringList() << QByteArray();
    QTest::newRow("argument wins") << "return temp;" << false << QStringList{".COM1.temp=99"} << QByteArray()
                                   << "99" << unchanged << QStringList() << QByteArray();
    QTest::newRow("argument of another device") << "return COM2.v + temp;" << false
                                                << QStringList{".COM2.v=3"} << QByteArray() << "23" << unchanged
                                                << QStringList() << QByteArray();
    QTest::newRow("two bracket pairs") << "[1, 2]; [3, 4];" << true << QStringList() << QByteArray() << "undefined"
                                       << unchanged << QStringList{"1, 2", "3, 4"} << QByteArray();
    QTest::newRow("names in brackets stay text") << "[temp, hum]" << true << QStringList() << QByteArray()
                                                 << "undefined" << unchanged << QStringList{"temp, hum"}
                                                 << QByteArray();
    QTest::newRow("accept script's array")
        << "var a = [Package.Get(0), Package.Get(1)]; temp = a[0] + a[1]; return Package.GetSize() == 2;" << false
        << QStringList() << QByteArray("\x03\x04", 2) << "true" << QStringList{".COM1.temp=7"} << QStringList()
        << QByteArray("\x03\x04", 2);
    QTest::newRow("line comment at the end") << "return temp; // the end" << false << QStringList() << QByteArray()
                                             << "20" << unchanged << QStringList() << QByteArray();
}

void TestZuScript::rewriting()
{
    QFETCH(QString, source);
    QFETCH(bool, ioCalls);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, initialBytes);
    QFETCH(QString, result);
    QFETCH(QStringList, values);
    QFETCH(QStringList, calls);
    QFETCH(QByteArray, bytes);

    ZuConfigTestSite fixture;
    fixture.Add(IntProperty, QStringLiteral("temp"), QStringLiteral("20"));
    fixture.Add(DoubleProperty, QStringLiteral("hum"), QStringLiteral("55.5"));

    RecordingScript script(&fixture.site, fixture.device.data(), true, ioCalls);
    script.SetArguments(argumentsFrom(fixture, arguments));
    QCOMPARE(script.Run(source, initialBytes).toString(), result);
    for (const QString &entry : values)
        QCOMPARE(fixture.Value(entry.section(QLatin1Char('='), 0, 0)), entry.section(QLatin1Char('='), 1));
    QCOMPARE(script.calls, calls);
    QCOMPARE(script.GetBuffer(), bytes);
}

void TestZuScript::kindsReadAsTheirType_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("read"); // typeof, ":", the value as the script sees it

    QTest::newRow("long") << int(LongProperty) << "9007199254740" << "number:9007199254740";
    QTest::newRow("int") << int(IntProperty) << "-12" << "number:-12";
    QTest::newRow("short") << int(ShortProperty) << "40000" << "number:0";
    QTest::newRow("double") << int(DoubleProperty) << "3.14159265" << "number:3.14159265";
    QTest::newRow("double NaN") << int(DoubleProperty) << "nan" << "number:NaN";
    QTest::newRow("float") << int(FloatProperty) << "0.5" << "number:0.5";
    QTest::newRow("text with quote, backslash, newline, U+2028")
        << int(StringProperty) << QString::fromUtf8("a\"b\\c\nd\xe2\x80\xa8" "e")
        << QString::fromUtf8("string:a\"b\\c\nd\xe2\x80\xa8" "e");
    QTest::newRow("date") << int(DateTimeProperty) << "2014-07-01 08:05:09" << "string:2014-07-01 08:05:09";
    QTest::newRow("null date") << int(DateTimeProperty) << "" << "string:";
    QTest::newRow("uuid") << int(UuidProperty) << "{67c8770b-44f1-410a-ab9a-f9b5446f13ee}"
                          << "string:{67c8770b-44f1-410a-ab9a-f9b5446f13ee}";
}

void TestZuScript::kindsReadAsTheirType()
{
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(QString, read);

    ZuConfigTestSite fixture;
    fixture.Add(PropertyKind(kind), QStringLiteral("p"), value);
    ZuScript script(&fixture.site, fixture.device.data(), false, false);
    QCOMPARE(script.Run(QStringLiteral("return typeof p + ':' + p;")).toString(), read);
}

void TestZuScript::valuesNeverBecomeScript()
{
    ZuConfigTestSite fixture;
    const QString hostile = QStringLiteral("\"); ZuScript.SetValue(\"x\",1); (\"");
    fixture.Add(StringProperty, QStringLiteral("a"), hostile);
    fixture.Add(StringProperty, QStringLiteral("b"), QStringLiteral("x")); // another property's name
    fixture.Add(IntProperty, QStringLiteral("x"), QStringLiteral("0"));
    fixture.Add(StringProperty, QStringLiteral("copy"));

    ZuScript script(&fixture.site, fixture.device.data(), true, false);
    QCOMPARE(script.Run(QStringLiteral("copy = a + '|' + b; return a;")).toString(), hostile);
    QCOMPARE(fixture.Value(QStringLiteral(".COM1.x")), QStringLiteral("0"));
    QCOMPARE(fixture.Value(QStringLiteral(".COM1.copy")), hostile + QStringLiteral("|x"));
    QCOMPARE(fixture.Value(QStringLiteral(".COM1.a")), hostile);
}

void TestZuScript::bracketTextIsNoScriptNorSteps()
{
    // A slot names a text property holding step marks: the IO runs once, with the text intact.
    ZuConfigTestSite fixture;
    fixture.Add(StringProperty, QStringLiteral("msg"), QStringLiteral("1, 2 5000: 3"));
    fixture.Add(StringProperty, QStringLiteral("target"));
    fixture.Add(IntProperty, QStringLiteral("x"), QStringLiteral("0"));
    QSharedPointer<ZuModifyPropertyIO> io(new ZuModifyPropertyIO);
    io->SetIdentify(QStringLiteral("send"));
    io->SetPropertys({ZuIdentify(QStringLiteral(".COM1.target"))});
    io->SetToPackageScript(
        QStringLiteral("for (var i = 0; i < target.length; ++i) Package.Push(target.charCodeAt(i));"));
    fixture.device->AddIO(io);

    ZuScript script(&fixture.site, fixture.device.data(), false, true);
    script.SetIO(io.data());
    script.Run(QStringLiteral("[msg]"));
    const auto pushed = fixture.channel->PushedTasks();
    QCOMPARE(pushed.size(), 1);
    QCOMPARE(fixture.channel->RunPushed(), QStringList{QString()});
    QCOMPARE(fixture.channel->Written(), QList<QByteArray>{QByteArray("1, 2 5000: 3")});
    QCOMPARE(fixture.Value(QStringLiteral(".COM1.target")), QString()); // the property itself is not set
    QCOMPARE(fixture.Value(QStringLiteral(".COM1.x")), QStringLiteral("0"));
}

void TestZuScript::engine_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("result");  // when the run ends normally
    QTest::addColumn<QString>("failure"); // the start of the failure text otherwise
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("no deleteLater") << "ZuScript.deleteLater(); return 1;" << ""
                                    << "执行脚本失败：TypeError" << QByteArray();
    QTest::newRow("no objectName") << "return typeof ZuScript.objectName;" << "undefined" << "" << QByteArray();
    QTest::newRow("200 reads -56") << "Package.Push(200); return Package.Get(0);" << "-56" << ""
                                   << QByteArray("\xc8", 1);
    QTest::newRow("0xFF reads -1") << "Package.Push(0xFF); return Package.Get(0);" << "-1" << ""
                                   << QByteArray("\xff", 1);
    QTest::newRow("low eight bits") << "Package.Push(-1); Package.Push(257); return Package.GetSize();" << "2" << ""
                                    << QByteArray("\xff\x01", 2);
    QTest::newRow("Set(5) on empty") << "Package.Set(5, 7); return Package.GetSize();" << "6" << ""
                                     << QByteArray("\0\0\0\0\0\x07", 6);
    QTest::newRow("Get past the end") << "Package.Push(1); return Package.Get(1);" << "0" << ""
                                      << QByteArray("\x01", 1);
    QTest::newRow("Get(-1)") << "Package.Push(1); return Package.Get(-1);" << "0" << "" << QByteArray("\x01", 1);
    QTest::newRow("Set(-1) is an error") << "Package.Set(-1, 1);" << "" << "执行脚本失败：RangeError" << QByteArray();
    QTest::newRow("Set(-1) can be caught") << "try { Package.Set(-1, 1); } catch (e) { return 'caught'; }"
                                           << "caught" << "" << QByteArray();
    QTest::newRow("Assign 64 KiB") << "Package.Assign(65536); return Package.GetSize();" << "65536" << ""
                                   << QByteArray(65536, '\0');
    QTest::newRow("Assign 64 KiB + 1") << "Package.Assign(65537);" << "" << "执行脚本失败：RangeError" << QByteArray();
    QTest::newRow("Push past 64 KiB") << "Package.Assign(65536); Package.Push(1);" << ""
                                      << "执行脚本失败：RangeError" << QByteArray(65536, '\0');
    QTest::newRow("Set past 64 KiB") << "Package.Set(65536, 1);" << "" << "执行脚本失败：RangeError" << QByteArray();
    QTest::newRow("Assign negative") << "Package.Push(1); Package.Assign(-5); return Package.GetSize();" << "0" << ""
                                     << QByteArray();
    QTest::newRow("Assign shrinks and grows") << "Package.Push(9); Package.Push(8); Package.Assign(1); "
                                                 "Package.Assign(3); return Package.GetSize();"
                                              << "3" << "" << QByteArray("\x09\0\0", 3);
    QTest::newRow("parse error") << "return (;" << "" << "执行脚本失败：SyntaxError" << QByteArray();
    QTest::newRow("a text that leaves its function") << "return 1; }; g = function () {" << ""
                                                     << "执行脚本失败：无法确认脚本的结构" << QByteArray();
    QTest::newRow("script throws") << "throw 'boom';" << "" << "执行脚本失败：boom" << QByteArray();
}

void TestZuScript::engine()
{
    QFETCH(QString, source);
    QFETCH(QString, result);
    QFETCH(QString, failure);
    QFETCH(QByteArray, bytes);

    ZuScript script(nullptr, nullptr, false, false);
    QString text;
    const QString failed = FailureOf([&] { text = script.Run(source).toString(); });
    if (failure.isEmpty()) {
        QCOMPARE(failed, QString());
        QCOMPARE(text, result);
    } else {
        QVERIFY2(failed.startsWith(failure), qPrintable(failed));
    }
    QCOMPARE(script.GetBuffer(), bytes);
}

void TestZuScript::failuresInsideCallsKeepTheirText()
{
    ZuConfigTestSite fixture;
    fixture.Add(IntProperty, QStringLiteral("a"));
    fixture.Add(IntProperty, QStringLiteral("b"));
    fixture.Add(IntProperty, QStringLiteral("done"), QStringLiteral("0"));
    QSharedPointer<ZuModifyPropertyIO> io(new ZuModifyPropertyIO);
    io->SetIdentify(QStringLiteral("set"));
    io->SetPropertys({ZuIdentify(QStringLiteral(".COM1.a")), ZuIdentify(QStringLiteral(".COM1.b"))});
    fixture.device->AddIO(io);

    auto slotRun = [&](const QString &source) {
        return FailureOf([&] {
            ZuScript script(&fixture.site, fixture.device.data(), false, true);
            script.SetIO(io.data());
            script.Run(source);
        });
    };
    QCOMPARE(slotRun(QStringLiteral("[1, 2, 3]")), QStringLiteral("执行IO的参数设置不匹配 IO数量：2，参数数量：3"));
    // A script cannot catch it, and nothing after it runs.
    QCOMPARE(slotRun(QStringLiteral("try { [1] } catch (e) {} ZuScript.PushByte(1);")),
             QStringLiteral("执行IO的参数设置不匹配 IO数量：2，参数数量：1"));
    QCOMPARE(fixture.channel->PushedTasks().size(), 0);

    // An IO whose device names no channel.
    QSharedPointer<ZuDevice> lonely(new ZuDevice);
    lonely->SetChannelId(ZuIdentify(QStringLiteral(".COM9")));
    lonely->AddProperty(MakeProperty(IntProperty, QStringLiteral("a")));
    QSharedPointer<ZuModifyPropertyIO> lonelyIO(new ZuModifyPropertyIO);
    lonelyIO->SetPropertys({ZuIdentify(QStringLiteral(".COM9.a"))});
    lonely->AddIO(lonelyIO);
    fixture.site.AddDevice(lonely);
    QCOMPARE(FailureOf([&] {
                 ZuScript script(&fixture.site, lonely.data(), false, true);
                 script.SetIO(lonelyIO.data());
                 script.Run(QStringLiteral("[1]"));
             }),
             QStringLiteral("没有找到信道：.COM9"));

    // IO calls without an IO.
    QCOMPARE(FailureOf([&] {
                 ZuScript script(&fixture.site, fixture.device.data(), false, true);
                 script.Run(QStringLiteral("[1]"));
             }),
             QStringLiteral("没有要执行的IO"));

    // A failing set inside a script's try block still ends the run with its own text.
    QCOMPARE(FailureOf([&] {
                 ZuScript script(&fixture.site, fixture.device.data(), true, false);
                 script.Run(QStringLiteral("try { ZuScript.SetValue(\"nope\", 1); } catch (e) {} done = 1;"));
             }),
             QStringLiteral("无法赋值，没有找到此ID的属性，ID：.COM1.nope"));
    QCOMPARE(fixture.Value(QStringLiteral(".COM1.done")), QStringLiteral("0"));

    QCOMPARE(FailureOf([&] {
                 ZuScript script(nullptr, nullptr, true, false);
                 script.Run(QStringLiteral("ZuScript.SetValue(\"a.b\", 1);"));
             }),
             QStringLiteral("脚本最终没有赋值"));
}

void TestZuScript::setValueRouting()
{
    ZuConfigTestSite fixture;
    fixture.Add(IntProperty, QStringLiteral("Temp"), QStringLiteral("1"));
    QSharedPointer<ZuDevice> other(new ZuDevice);
    other->SetChannelId(ZuIdentify(QStringLiteral(".COM10")));
    other->AddProperty(MakeProperty(IntProperty, QStringLiteral("Temp"), QStringLiteral("1")));
    fixture.site.AddDevice(other);

    ZuTestLogCapture log;
    ZuScript script(&fixture.site, fixture.device.data(), true, false);
    script.Run(QStringLiteral("ZuScript.SetValue(\"Temp\", 2); ZuScript.SetValue(\"COM10.Temp\", 3); "
                              "ZuScript.SetValue(\".COM10.Temp\", 4); ZuScript.SetValue(\".COM9.x\", 5);"));
    QCOMPARE(fixture.Value(QStringLiteral(".COM1.Temp")), QStringLiteral("2"));
    QCOMPARE(fixture.Value(QStringLiteral(".COM10.Temp")), QStringLiteral("4")); // not taken by ".COM1"
    QCOMPARE(log.messages(zulog::KindError), QList<QString>{QStringLiteral("脚本设置值失败 ID：.COM9.x 值：5")});

    log.clear();
    ZuScript readOnly(&fixture.site, fixture.device.data(), false, false);
    readOnly.Run(QStringLiteral("Temp = 9; ZuScript.SetValue(\".COM9.x\", 5);"));
    QCOMPARE(fixture.Value(QStringLiteral(".COM1.Temp")), QStringLiteral("2"));
    QVERIFY(log.entries().isEmpty());
}

void TestZuScript::runawayLoopIsAborted()
{
    ZuScript::SetRunTimeLimit(100);
    ZuScript script(nullptr, nullptr, false, false);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(FailureOf([&] { script.Run(QStringLiteral("var i = 0; while (true) { i++; }")); }),
             QStringLiteral("执行脚本失败：运行超过100毫秒"));
    QVERIFY(timer.elapsed() < 30000);
    // The object is usable again.
    QCOMPARE(script.Run(QStringLiteral("return 1;")).toInt32(), 1);
}

void TestZuScript::checksGoIn_data()
{
    // "@E" marks the entry check, "@L" the loop check before a condition, "@C" the condition of a
    // for without one; around a direct eval, "@A" before the call, "@(" before its arguments ("@-"
    // for none) and "@)" after them.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    QTest::newRow("declaration") << "function f(a, b) { return a; }" << "function f(a, b) {@E return a; }";
    QTest::newRow("expression") << "var g = function () {};" << "var g = function () {@E};";
    QTest::newRow("blanks and comments") << "function /* x */ h /* y */ ( a /* ) */ ) // z\n{ }"
                                         << "function /* x */ h /* y */ ( a /* ) */ ) // z\n{@E }";
    QTest::newRow("nested") << "function a() { function b() {} }" << "function a() {@E function b() {@E} }";
    QTest::newRow("catch and finally") << "try { x(); } catch (e) { y(); } finally { z(); }"
                                       << "try { x(); } catch (e) {@E y(); } finally {@E z(); }";
    QTest::newRow("accessors") << "var o = { get v() { return 1; }, set v(n) {}, 'get': 2 };"
                               << "var o = (\"\".$zuAccessors({ get v() {@E return 1; }, set v(n) {@E}, 'get': 2 }));";
    QTest::newRow("in a string") << "var s = \"function f() {\"; var t = 'catch (e) {';"
                                 << "var s = \"function f() {\"; var t = 'catch (e) {';";
    QTest::newRow("escaped quote") << "var s = \"\\\" function f() {\";" << "var s = \"\\\" function f() {\";";
    QTest::newRow("in comments") << "// function f() {\n/* catch (e) { */ x = 1;"
                                 << "// function f() {\n/* catch (e) { */ x = 1;";
    QTest::newRow("in a regular expression") << "var r = /function f() {[/]catch (e) {/g; function g() {}"
                                             << "var r = /function f() {[/]catch (e) {/g; function g() {@E}";
    QTest::newRow("division is no regular expression") << "x = a / 2; function g() {} y = (b) / 3 / function () {};"
                                                       << "x = a / 2; function g() {@E} y = (b) / 3 / function () {@E};";
    QTest::newRow("property names") << "o.function = 1; o.catch(1); get(1); x.get = function () {};"
                                    << "o.function = 1; o.catch(1); get(1); x.get = function () {@E};";
    QTest::newRow("no body") << "function" << "function";
    QTest::newRow("while") << "while (i < 3) i++;" << "while (@Li < 3) i++;";
    QTest::newRow("do while") << "do { i++; } while (i < 3);" << "do { i++; } while (@Li < 3);";
    QTest::newRow("for") << "for (var i = 0; i < 3; i++) {}" << "for (var i = 0;@L i < 3; i++) {}";
    QTest::newRow("for without a condition") << "for (;;) {}" << "for (;@C;) {}";
    // A for ... in takes its keys one by one from a state of its own (@1, @2: its name); its body
    // stands in the else of an if. "#" stands for the state's name in the parts below.
    const auto taken = [](const char *name) {
        return QStringLiteral("# === 0 || (#[1] < #[2] || #[3] !== 0 && \"\".$zuMoreKeys(#)) && "
                              "((#[4] = (#[5] = #[#[1]++]) in #[0]) && ((")
            .replace(QLatin1Char('#'), QLatin1String(name));
    };
    const auto assigned = [](const char *name) {
        return QStringLiteral(") = #[5], true) || true); # === 0 && (# = \"\".$zuKeys((").replace(QLatin1Char('#'), QLatin1String(name));
    };
    const auto body = [](const char *name) {
        return QStringLiteral(" if (# === 0 || !#[4]) ; else").replace(QLatin1Char('#'), QLatin1String(name));
    };
    QTest::newRow("for in") << "for (var k in o) {}"
                            << "for (var k , @1 = 0; " + taken("@1") + "k" + assigned("@1") + " o))))" + body("@1") + " {}";
    QTest::newRow("for in over a member and an object literal")
        << "for (o.k in {a: 1}) for (k in a, b) ;"
        << "for (var @1 = 0; " + taken("@1") + "o.k " + assigned("@1") + " {a: 1}))))" + body("@1") + " for (var @2 = 0; "
               + taken("@2") + "k " + assigned("@2") + " a, b))))" + body("@2") + " ;";
    QTest::newRow("for in whose start holds a conditional")
        << "for (var k = a ? 'x' in b : c in o) {}"
        << "for (var k = a ? 'x' in b : c , @1 = 0; " + taken("@1") + "k" + assigned("@1") + " o))))" + body("@1") + " {}";
    QTest::newRow("for in over an element, a function in its object")
        << "for (a[i++] in function () { return o; }()) x();"
        << "for (var @1 = 0; " + taken("@1") + "a[i++] " + assigned("@1") + " function () {@E return o; }()))))" + body("@1")
               + " x();";
    QTest::newRow("in within a for's parts") << "for (var i = ('a' in o); i in o; ) {}"
                                             << "for (var i = ('a' in o);@L i in o; ) {}";
    QTest::newRow("function in a for's start") << "for (var f = function () { return 1; }; f(); ) break;"
                                              << "for (var f = function () {@E return 1; };@L f(); ) break;";
    QTest::newRow("loop words elsewhere") << "o.while = 1; var s = 'while (x)'; // for (;;)"
                                          << "o.while = 1; var s = 'while (x)'; // for (;;)";
    QTest::newRow("direct eval") << "x = eval('1 + 1');" << "x = @Aeval(@('1 + 1'@))@);";
    QTest::newRow("direct eval of several arguments") << "eval(a, (b), c);" << "@Aeval(@(a, (b), c@))@);";
    QTest::newRow("direct eval without arguments") << "eval();" << "@Aeval(@-@))@);";
    QTest::newRow("eval in eval") << "eval(eval('x'));" << "@Aeval(@(@Aeval(@('x'@))@)@))@);";
    QTest::newRow("eval of a function") << "eval(function () { return 'x'; });"
                                        << "@Aeval(@(function () {@E return 'x'; }@))@);";
    QTest::newRow("eval on a line after an operand") << "var a = b\neval('1')" << "var a = b\n;@Aeval(@('1'@))@)";
    QTest::newRow("eval not called") << "o.eval(1); p = {eval: 2}; var e = eval; function eval() {}"
                                     << "o.eval(1); p = {eval: 2}; var e = eval; function eval() {@E}";
    QTest::newRow("regular expression after a block") << "if (a) {} /function f() {}/.test(s);"
                                                       << "if (a) {} /function f() {}/.test(s);";
    QTest::newRow("regular expression after a function declaration")
        << "function g() {}\n/function f() {}/.test(s);" << "function g() {@E}\n/function f() {}/.test(s);";
    QTest::newRow("regular expression after return on its own line")
        << "function g() { return\n/function f() {}/ }" << "function g() {@E return\n/function f() {}/ }";
    QTest::newRow("function declaration on a line after an operand")
        << "var x = 1\nfunction f() {}\n/'/.test(s) && x++" << "var x = 1\nfunction f() {@E}\n/'/.test(s) && x++";
    QTest::newRow("regular expression after debugger on its own line")
        << "debugger\n/function f() {}/.test(s); function g() {}" << "debugger\n/function f() {}/.test(s); function g() {@E}";
    QTest::newRow("division after ) and ]") << "x = (a) / 2 / [b][0] / function () {};"
                                            << "x = (a) / 2 / [b][0] / function () {@E};";
}

void TestZuScript::checksGoIn()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    expected.replace(QStringLiteral("@E"), ZuScriptInstrumenter::EntryCheck())
        .replace(QStringLiteral("@L"), ZuScriptInstrumenter::LoopCheck())
        .replace(QStringLiteral("@C"), ZuScriptInstrumenter::EmptyLoopCondition())
        .replace(QStringLiteral("@A"), ZuScriptInstrumenter::EvalCallStart())
        .replace(QStringLiteral("@("), ZuScriptInstrumenter::EvalArgumentsStart())
        .replace(QStringLiteral("@-"), ZuScriptInstrumenter::EvalNoArguments())
        .replace(QStringLiteral("@)"), ZuScriptInstrumenter::EvalEnd());
    const ZuScriptInstrumenter::Result result = ZuScriptInstrumenter::Instrument(source);
    QVERIFY(!result.unsure);
    // The walks of for ... in loops, in the order they appear.
    QStringList walks;
    static const QRegularExpression walk(QStringLiteral("\\$zuKeys\\d+"));
    for (QRegularExpressionMatchIterator it = walk.globalMatch(result.text); it.hasNext();) {
        const QString name = it.next().captured();
        if (!walks.contains(name))
            walks << name;
    }
    for (int i = 0; i < walks.size(); ++i)
        expected.replace(QStringLiteral("@%1").arg(i + 1), walks.at(i));
    QCOMPARE(result.text, expected);
}

void TestZuScript::everyLoopShapeStopsAtTheLimit_data()
{
    QTest::addColumn<QString>("source");
    for (const auto &shape : RunawayScripts())
        QTest::newRow(qPrintable(shape.first)) << shape.second;
}

void TestZuScript::everyLoopShapeStopsAtTheLimit()
{
    QFETCH(QString, source);
    ZuScript::SetRunTimeLimit(200);
    QString failed;
    qint64 elapsed = 0;
    int next = 0;
    endsWithin(30000, [&] {
        ZuScript script(nullptr, nullptr, false, false);
        QElapsedTimer timer;
        timer.start();
        failed = FailureOf([&] { script.Run(source); });
        elapsed = timer.elapsed();
        // The next run on the same thread is a normal one.
        FailureOf([&] { next = script.Run(QStringLiteral("return 1;")).toInt32(); });
    });
    QCOMPARE(failed, QStringLiteral("执行脚本失败：运行超过200毫秒"));
    QVERIFY(elapsed >= 200);
    QCOMPARE(next, 1);
}

void TestZuScript::endingThreadStopsTheRun()
{
    // Asked to end, a thread's run stops at once, whatever its limit.
    class ScriptThread : public ZuIThread
    {
    public:
        void RunLoop() override
        {
            RecordingScript script(nullptr, nullptr, false, true);
            failure = FailureOf([&] { script.Run(QStringLiteral("ZuScript.CallIO('looping'); while (true) {}")); });
            _End();
        }
        QString failure;
    } thread;
    ZuScript::SetRunTimeLimit(60000);
    std::atomic<bool> looping{false};
    RecordingScript::onCall = [&looping](const QString &) { looping = true; };
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(looping.load(), 30000);
    QElapsedTimer timer;
    timer.start();
    thread.EndAndWait();
    RecordingScript::onCall = nullptr;
    // Long before its limit, however busy the machine (the work done after the request is measured
    // by guardedWorkEndsSoonAfterTheLimit).
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(thread.failure, QStringLiteral("执行脚本失败：线程正在结束"));
}

void TestZuScript::nestedRunEndsWithTheOuterLimit()
{
    // An accept script sets a value whose slot script loops: the slot's run is stopped when the
    // accept script's limit is reached, and the accept script fails with it.
    ZuConfigTestSite fixture;
    fixture.Add(IntProperty, QStringLiteral("v"), QStringLiteral("0"));
    QSharedPointer<ZuModifyPropertyIO> io(new ZuModifyPropertyIO);
    io->SetIdentify(QStringLiteral("set"));
    io->SetPropertys({ZuIdentify(QStringLiteral(".COM1.v"))});
    QSharedPointer<ZuIOSlot> slot(new ZuIOSlot);
    slot->SetScript(QStringLiteral("while (true) {}"));
    slot->AddParam(SlotParam(QStringLiteral(".COM1.v"), true, false));
    io->AddSlot(slot);
    fixture.device->AddIO(io);

    ZuScript::SetRunTimeLimit(300);
    ZuScript accept(&fixture.site, fixture.device.data(), true, false);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(FailureOf([&] { accept.Run(QStringLiteral("var t = Date.now(); while (Date.now() - t < 150) {} v = 1;")); }),
             QStringLiteral("执行脚本失败：运行超过300毫秒"));
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(fixture.Value(QStringLiteral(".COM1.v")), QStringLiteral("1"));
}

void TestZuScript::sharedUse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("mayChange");
    // What device scripts do: bytes, values, local variables, calls on their own objects.
    QTest::newRow("accept script") << "if (ZuScript.GetByteSize() < 5) return false;\n"
                                      "ZuScript.SetValue(\"value\", ZuScript.GetByte(2) * 256 + $zuValue1);\n"
                                      "return true;"
                                   << false;
    QTest::newRow("locals") << "var a = 1, b = [1, 2]; a++; --a; p0 = a + b.length; return a;" << false;
    QTest::newRow("own objects") << "var o = { get x() { return 1; } }; return o.x + 's'.length;" << false;
    QTest::newRow("names in strings") << "var s = 'prototype Math __proto__'; return s;" << false;
    QTest::newRow("functions") << "function crc(n) { return n & 0xFF; } return crc(7);" << false;

    QTest::newRow("built-in name") << "return Math.floor(1.5);" << true;
    QTest::newRow("built-in assigned") << "parseInt = 1;" << true;
    QTest::newRow("member assigned") << "o.x = 1;" << true;
    QTest::newRow("member updated") << "o.x += 1;" << true;
    QTest::newRow("member incremented") << "o.x++;" << true;
    QTest::newRow("member incremented first") << "++o.x;" << true;
    QTest::newRow("parenthesised target") << "(o.x) = 1;" << true;
    QTest::newRow("for-in to a member") << "for (o.k in {a: 1}) {}" << true;
    QTest::newRow("computed member") << "return a[0];" << true;
    QTest::newRow("delete") << "delete o.x;" << true;
    QTest::newRow("this") << "return this;" << true;
    QTest::newRow("prototype") << "var p = [].__proto__;" << true;
    QTest::newRow("constructor") << "var c = ''.constructor;" << true;
    QTest::newRow("call") << "[].push.call(o, 1);" << true;
    QTest::newRow("escaped name") << "var \\u0061 = 1;" << true;
    QTest::newRow("eval") << "eval('1');" << true;
    QTest::newRow("with") << "with (o) { x = 1; }" << true;
    QTest::newRow("behind a regular expression after if")
        << "if (s) /'/.test(s) && n++; [].__proto__.leak = 1; var t = 'x';" << true;
    QTest::newRow("behind a division after an object literal")
        << "var a = {} / 2, b = \"/\"; [].__proto__.leak = 1; var s = \"x\";" << true;
    QTest::newRow("member of a number") << "var c = 1..constructor;" << true;
    QTest::newRow("unterminated string") << "var s = 'abc" << true;
    QTest::newRow("unterminated comment") << "var s = 1; /* " << true;
    QTest::newRow("bracket left open") << "if (a) { b();" << true;
    QTest::newRow("method called") << "var a = []; a.push(1); return a.concat([2]).length;" << false;
    QTest::newRow("built-in method taken as a value") << "var p = [].push;" << true;
    QTest::newRow("built-in method handed to a native") << "[1].forEach([].push, [].concat);" << true;
}

void TestZuScript::sharedUse()
{
    QFETCH(QString, text);
    QFETCH(bool, mayChange);
    const QSet<QString> shared = {QStringLiteral("Math"), QStringLiteral("parseInt"), QStringLiteral("Object")};
    const QSet<QString> members = {QStringLiteral("push"), QStringLiteral("concat"), QStringLiteral("prototype")};
    QCOMPARE(ZuScriptSharedUse::MayChange(text, shared, members), mayChange);
}

void TestZuScript::runsShareNoGlobals_data()
{
    // What one run leaves behind, and what the next run looks at. A fresh engine shows the next
    // run nothing of the first.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("expected");
    QTest::newRow("undeclared name") << "leftover = 5;" << "return typeof leftover;" << "undefined";
    QTest::newRow("global function") << "helper = function () { return 1; };" << "return typeof helper;"
                                     << "undefined";
    QTest::newRow("the wrapper f") << "f.mark = 1;" << "return typeof f.mark;" << "undefined";
    QTest::newRow("this") << "this.leftover = 5;" << "return typeof this.leftover;" << "undefined";
    QTest::newRow("built-in shadowed") << "Math = 5;" << "return typeof Math;" << "object";
    QTest::newRow("original global") << "Object.getPrototypeOf(this).leftover = 5;" << "return typeof leftover;"
                                     << "undefined";
    QTest::newRow("built-in replaced") << "Object.getPrototypeOf(this).Math = 5;" << "return typeof Math;"
                                       << "object";
    QTest::newRow("built-in extended") << "Math.twice = function (x) { return 2 * x; };"
                                       << "return typeof Math.twice;" << "undefined";
    QTest::newRow("prototype extended") << "Array.prototype.sum = function () { return 0; };"
                                        << "return typeof [].sum;" << "undefined";
    QTest::newRow("method replaced") << "String.prototype.trim = function () { return 'x'; };"
                                     << "return ' a '.trim();" << "a";
    QTest::newRow("built-in removed") << "delete Math.abs;" << "return typeof Math.abs;" << "function";
    QTest::newRow("script object's prototype") << "ZuScript.__proto__.mark = 1;"
                                               << "return typeof ZuScript.mark;" << "undefined";
    QTest::newRow("regular expression statics") << "/(a)(b)/.exec('ab');" << "return RegExp.$1;" << "";
    QTest::newRow("RegExp.multiline") << "RegExp.multiline = true;" << "return String(RegExp.multiline);"
                                      << "false";
    QTest::newRow("computed member") << "({})['__pro' + 'to__'].leftover = 1;" << "return typeof ({}).leftover;"
                                     << "undefined";
    QTest::newRow("escaped name") << "[].\\u005f_proto__.leftover = 1;" << "return typeof [].leftover;" << "undefined";
    QTest::newRow("method called on a built-in") << "[].push.call(Object.getPrototypeOf([]), 7);"
                                                 << "return typeof [][0];" << "undefined";
    QTest::newRow("with") << "with (Math) { abs = 1; }" << "return typeof Math.abs;" << "function";
    QTest::newRow("in a function") << "function g() { Math = 1; } g();" << "return typeof Math;" << "object";
}

void TestZuScript::runsShareNoGlobals()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, expected);
    {
        ZuScript script(nullptr, nullptr, false, false);
        script.Run(first);
    }
    ZuScript script(nullptr, nullptr, false, false);
    QCOMPARE(script.Run(second).toString(), expected);
}

void TestZuScript::rewriterFindsUnusualNames()
{
    ZuConfigTestSite fixture;
    fixture.Add(IntProperty, QStringLiteral("温度"), QStringLiteral("5"));
    fixture.Add(IntProperty, QStringLiteral("a-b"), QStringLiteral("6"));
    fixture.Add(IntProperty, QStringLiteral("out"), QStringLiteral("0"));
    ZuScript script(&fixture.site, fixture.device.data(), true, false);
    QCOMPARE(script.Run(QStringLiteral("out = 温度 * 10; return a-b + 1;")).toInt32(), 7);
    QCOMPARE(fixture.Value(QStringLiteral(".COM1.out")), QStringLiteral("50"));

    // The rewritten text carries names of globals, never values.
    const QSharedPointer<ZuIProperty> text = fixture.Add(StringProperty, QStringLiteral("t"), QStringLiteral("v"));
    ZuScriptRewriter rewriter(IOArguments(), &fixture.site, fixture.device.data(), false);
    const ZuScriptRewriter::Result result = rewriter.Rewrite(QStringLiteral("x = t + t; t = 1;"));
    QCOMPARE(result.text, QStringLiteral("x = $zuValue1 + $zuValue1; ZuScript.SetValue(\"t\",  1);"));
    QCOMPARE(result.globals.size(), 1);
    QCOMPARE(result.globals.first().second.toString(), QStringLiteral("v"));
}

void TestZuScript::runsStartInANewEnginesWorld_data()
{
    // Each script answers what it sees of the built-ins, then changes them. Run twice on one
    // thread, both runs must see what a new engine shows.
    QTest::addColumn<QString>("source");
    QTest::newRow("own property added to a built-in function")
        << "var seen = typeof Math.max.leak; Math.max.leak = 5; return seen;";
    QTest::newRow("prototype of a built-in function replaced")
        << "var seen = typeof [].push.call; Array.prototype.push.__proto__ = {call: 1}; return seen;";
    QTest::newRow("property made enumerable")
        << "var seen = []; for (var k in []) seen.push(k);\n"
           "Object.defineProperty(Array.prototype, 'push', {enumerable: true}); return seen.join();";
    QTest::newRow("getter answering the old value once")
        << "var seen = typeof [].push, get = Function(\"var f = arguments.callee; return f.n++ ? 'taken' : f.p;\");\n"
           "get.p = Array.prototype.push; get.n = 0; Object.defineProperty(Array.prototype, 'push', {get: get});\n"
           "return seen;";
    QTest::newRow("[].__proto__ behind a regular expression after if")
        << "var s = \"it's\", n = 0, seen = '' + [].leak;\n"
           "if (s) /'/.test(s) && n++; [].__proto__.leak = 1; var t = 'function(){ }'; return seen;";
    QTest::newRow("built-in function handed to a native as receiver")
        << "var seen = [].concat.hasOwnProperty(1); [1].forEach([].push, [].concat); return seen;";
    QTest::newRow("time value of Date.prototype")
        << "var seen = String(Date.prototype.getTime()); Date.prototype.setTime(5); return seen;";
    QTest::newRow("property order")
        << "var seen = Object.getOwnPropertyNames(Math).join(), abs = Math.abs; delete Math.abs;\n"
           "Object.defineProperty(Math, 'abs', {value: abs, writable: true, enumerable: false, configurable: true});\n"
           "return seen;";
}

void TestZuScript::runsStartInANewEnginesWorld()
{
    QFETCH(QString, source);
    QString error;
    const QString expected = bareEngineResult(source, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (int run = 1; run <= 2; ++run) {
        ZuScript script(nullptr, nullptr, false, false);
        QString seen;
        QCOMPARE(FailureOf([&] { seen = script.Run(source).toString(); }), QString());
        QVERIFY2(seen == expected, qPrintable(QStringLiteral("run %1 saw %2, a new engine shows %3").arg(run).arg(seen, expected)));
    }
}

void TestZuScript::scriptsMeanWhatABareEngineMakesOfThem_data()
{
    // Texts whose tokens are easy to misread; the checks put into a run must never change what
    // it computes. Each source ends with a line that returns what it made.
    QTest::addColumn<QString>("source");
    QTest::newRow("object literal divided, then a slash in a string")
        << "var a = {valueOf: function(){return 4}} / 2, b = \"/\"; var s = \" function(){ }\";\n"
           "return [a, b, s].join('|');";
    QTest::newRow("regular expression after the ) of if")
        << "var s = \"it's\", n = 0;\n"
           "if (s) /'/.test(s) && n++; var t = 'function(){ }';\n"
           "return n + t;";
    QTest::newRow("string continued across CR LF")
        << "var u = 'function(){ }\\\r\nfunction(){ }';\r\nvar v = \"x\\\r\n/\"; function w() { return 1 }\r\n"
           "return u + v + w();";
    QTest::newRow("division after a function expression")
        << "var f = function(){ return 1 } / 2, g = \"/\"; var s = \" function(){ }\"; return [f, g, s].join('|');";
    QTest::newRow("object literal in a conditional")
        << "var o = {a: 1 ? {} / 2 : 0, b: \"/\"}, s = \" function(){ }\"; return [o.a, o.b, s].join('|');";
    QTest::newRow("comment begun by <!--")
        << "var a = 1 <!-- the rest of the line is a comment: /*\nvar s = \"*/ function(){ }\"; return a + s;";
    QTest::newRow("comment begun by --> at the start of a line")
        << "var a = 2\n--> so is this one: /*\nvar s = \"*/ function(){ }\"; return a + s;";
    QTest::newRow("function declaration after a line ending in a number, then a regular expression")
        << "var x = 1\nfunction f() {}\n/'/.test(\"'\") && x++\nreturn x;";
    QTest::newRow("function declaration after a line ending in a call, then a regular expression")
        << "var x = 1\nString(x)\nfunction f() {}\n/[{]/.test('{') && x++\nreturn x;";
    QTest::newRow("nested for in")
        << "var o = {a: 1, b: 2}, s = '';\nfor (var k in o) for (var j in o) s += k + j;\nreturn s;";
    QTest::newRow("for in over a comma expression and a member")
        << "var o = {}, n = 0, s = '';\nfor (o.k in (n++, {x: 1, y: 2})) s += o.k;\nfor (var k in n++, o) s += k;\nreturn s + n;";
    QTest::newRow("regular expression on the line after debugger")
        << "var s = \"a'b\"; var n = 0; debugger\n/'/.test(s) && (n = 1); return n;";
    QTest::newRow("byte-order marks dropped as the engine drops them")
        << QStringLiteral("var x\uFEFFy = 'a\uFEFFb';\nreturn x\uFEFFy.length + typeof xy + /\uFEFF1/.source;");
}

void TestZuScript::scriptsMeanWhatABareEngineMakesOfThem()
{
    QFETCH(QString, source);
    runsAsInABareEngine(source);
}

void TestZuScript::limitShapesEndAtTheLimit_data()
{
    // The run's failure: the whole text, or its start when it ends in "...".
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("failure");
    const QString timedOut = QStringLiteral("执行脚本失败：运行超过500毫秒");
    const QString tooLong = QStringLiteral("执行脚本失败：RangeError: 长度4294967295超过了脚本可用的上限65536...");
    const QString fib = QStringLiteral("function r(n) { return n < 2 ? n : r(n - 1) + r(n - 2); }");
    QTest::newRow("indexOf on a huge length") << "Array.prototype.indexOf.call({length: 4294967295}, 1);" << tooLong;
    QTest::newRow("reverse on a huge length") << "Array.prototype.reverse.call({length: 4294967295});" << tooLong;
    QTest::newRow("join on a huge length") << "Array.prototype.join.call({length: 4294967295});" << tooLong;
    QTest::newRow("join on a huge array") << "var a = []; a.length = 4294967295; a.join();" << tooLong;
    QTest::newRow("apply of a huge array") << "var a = []; a.length = 4294967295; Math.max.apply(null, a);" << tooLong;
    QTest::newRow("JSON of a huge array") << "var a = []; a.length = 4294967295; JSON.stringify({a: a});" << tooLong;
    QTest::newRow("sort on an object") << "Array.prototype.sort.call({length: 65536});"
                                       << "执行脚本失败：RangeError: 长度65536超过了脚本可用的上限1024...";
    QTest::newRow("sort on Array.prototype behind a shadowed Array")
        << "Array = {}; var p = Object.getPrototypeOf([]); p.length = 65536; p.sort();"
        << "执行脚本失败：RangeError: 长度65536超过了脚本可用的上限1024...";
    QTest::newRow("length from a getter")
        << "Array.prototype.indexOf.call({get length() { return this.n++ ? 4294967295 : 1; }, n: 0}, 1);"
        << "执行脚本失败：RangeError: 数组方法不接受由取值函数给出的长度...";
    QTest::newRow("recursion in eval text") << "eval('" + fib + "'); return r(60);" << timedOut;
    QTest::newRow("recursion of the run's own function")
        << "if (typeof depth == 'undefined') depth = 0;\ndepth++; if (depth < 40) { f(); f(); } depth--;" << timedOut;
    QTest::newRow("recursion in Function text")
        << "var r = Function('n', 'return n < 2 ? n : arguments.callee(n - 1) + arguments.callee(n - 2);'); return r(60);"
        << timedOut;
    QTest::newRow("recursion in eval text run as a value")
        << "var g = this; (0, g.eval)('" + fib + "'); return r(60);" << timedOut;
    QTest::newRow("recursion in text of the constructor of a function")
        << "var F = (function () {}).constructor;\n"
           "var r = F('n', 'return n < 2 ? n : arguments.callee(n - 1) + arguments.callee(n - 2);'); return r(60);"
        << timedOut;
    QTest::newRow("shadowing var $zuCheck") << "var $zuCheck = Math.abs; " + fib + " return r(60);"
                                            << "执行脚本失败：脚本不能使用保留的名字$zuCheck";
    QTest::newRow("shadowing escaped") << "var \\u0024zuCheck = Math.abs; " + fib + " return r(60);"
                                       << "执行脚本失败：脚本不能使用保留的名字$zuCheck";
    QTest::newRow("shadowing through eval")
        << "eval('var $zu' + 'Check = Math.abs;'); " + fib + " return r(60);"
        << "执行脚本失败：SyntaxError: 脚本不能使用保留的名字$zuCheck...";
    QTest::newRow("recursion in eval text run through a value")
        << "var e = eval; e('" + fib + "'); return r(60);" << timedOut;
    QTest::newRow("recursion in eval text by an eval of the script's own")
        << "function eval(t) { return (0, this.eval)(t); } eval('" + fib + "'); return r(60);" << timedOut;
    QTest::newRow("three nested for in over 10,000 items")
        << "var o = {}; for (var i = 0; i < 10000; i++) o['k' + i] = i;\n"
           "var n = 0; for (var a in o) for (var b in o) for (var c in o) n++; return n;"
        << timedOut;
    // Texts the scan cannot follow that end the run's function and loop outside it. QtScript's
    // own syntax check rejects the getter, the class holding a slash and the comment begun by
    // --> at the start of a line, but the engine runs them.
    const QString refused = QStringLiteral("执行脚本失败：无法确认脚本的结构：括号、字符串或注释没有结束");
    const QString syntaxError = QStringLiteral("执行脚本失败：SyntaxError...");
    const QList<QPair<QString, QString>> unsure = {
        {QStringLiteral("a getter"), QStringLiteral("var o = {get x(){ return 1 }};")},
        {QStringLiteral("a class holding a slash"), QStringLiteral("var r = /[/]/;")},
        {QStringLiteral("a comment begun by --> at the start of a line"), QStringLiteral("\n--> a comment\n")},
    };
    for (const auto &shape : unsure) {
        const QString text = QStringLiteral("return 1; }; ") + shape.second + QStringLiteral(" while(true){}; g = function () {");
        QTest::addRow("unsure text with %s", qPrintable(shape.first)) << text << refused;
        // The engine's parser takes no such text as eval code or a function's body.
        const QString literal = QStringLiteral("'") + QString(text).replace(QStringLiteral("\n"), QStringLiteral("\\n")) + QStringLiteral("'");
        QTest::addRow("unsure text with %s through eval", qPrintable(shape.first)) << "eval(" + literal + ");" << syntaxError;
        QTest::addRow("unsure text with %s through Function", qPrintable(shape.first))
            << "Function(" + literal + ")();" << syntaxError;
    }
    // The engine reads "return (" before a line break as "return;", so the loop on the next line
    // runs when the return is skipped; QtScript's own syntax check rejects the text.
    const QString refusedCode = QStringLiteral("执行脚本失败：SyntaxError: 无法确认代码的结构：括号、字符串或注释没有结束...");
    QTest::newRow("unsure text whose return is skipped") << "if (0) return (\nwhile(true){}" << refused;
    QTest::newRow("unsure text whose return is skipped through eval")
        << "eval('if (0) return (\\nwhile(true){}');" << refusedCode;
    QTest::newRow("unsure text whose return is skipped through Function")
        << "Function('if (0) return (\\nwhile(true){}')();" << refusedCode;
    QTest::newRow("unsure Function body that recurses through this and catches")
        << "var o = {}; o.m = Function('try { this.m(); } catch (e) {} this.m(); if (0) return (\\n'); o.m();"
        << refusedCode;
    // U+FEFF, which the engine drops from a text wherever it stands.
    const QString mark(QChar(0xFEFF));
    QTest::newRow("byte-order mark in while") << "whi" + mark + "le(true){}" << timedOut;
    QTest::newRow("byte-order mark in for") << "f" + mark + "or(;;){}" << timedOut;
    QTest::newRow("byte-order mark in function")
        << "func" + mark + "tion r(n) { return n < 2 ? n : r(n - 1) + r(n - 2); } return r(60);" << timedOut;
    QTest::newRow("byte-order mark in while through eval") << "eval('whi\\uFEFFle(true){}');" << timedOut;
    QTest::newRow("byte-order mark in for through Function") << "Function('f\\uFEFFor(;;){}')();" << timedOut;
    // A deleted guard is no way back to the engine's own native.
    QTest::newRow("indexOf after its guard is deleted")
        << "delete Array.prototype.indexOf; Array.prototype.indexOf.call({length: 4294967295}, 1);" << tooLong;
    QTest::newRow("join after its guard is deleted")
        << "delete Array.prototype.join; Array.prototype.join.call({length: 4294967295});" << tooLong;
    QTest::newRow("JSON.stringify after its guard is deleted")
        << "delete JSON.stringify; var a = []; a.length = 4294967295; JSON.stringify({a: a});" << tooLong;
    QTest::newRow("apply after its guard is deleted")
        << "delete Function.prototype.apply; var a = []; a.length = 4294967295; Math.max.apply(null, a);" << tooLong;
    QTest::newRow("parameters that end a Function's body")
        << "var f = Function('a) { for (;;) {} }; (function (', ''); f();"
        << "执行脚本失败：SyntaxError: Function的参数只能是名字...";
}

void TestZuScript::limitShapesEndAtTheLimit()
{
    QFETCH(QString, source);
    QFETCH(QString, failure);
    const int limitMs = 500;
    // The work the run did: a busy machine stretches the time on the clock, not the work done
    // before the limit stopped the run.
    const int marginMs = 1500;
    const TimedRun run = runTimed(limitMs, source);
    QVERIFY2(run.cpuMs < limitMs + marginMs,
             qPrintable(QStringLiteral("%1 ms of work, %2 ms on the clock").arg(run.cpuMs).arg(run.elapsedMs)));
    if (failure.endsWith(QLatin1String("...")))
        QVERIFY2(run.failure.startsWith(failure.chopped(3)), qPrintable(run.failure));
    else
        QCOMPARE(run.failure, failure);
}

void TestZuScript::runPastItsLimitFails()
{
    // A call that outlasts the limit, after which the script ends by itself: no check ever saw
    // the run, but it took too long. The call begins after the run did, so once the limit has
    // passed since the call began, it has passed for the run.
    constexpr int limitMs = 100;
    ZuScript::SetRunTimeLimit(limitMs);
    RecordingScript::onCall = [](const QString &) {
        const QDeadlineTimer limitPassed(limitMs + 1, Qt::PreciseTimer);
        while (!limitPassed.hasExpired())
            QThread::msleep(ulong(qMax<qint64>(1, limitPassed.remainingTime())));
    };
    RecordingScript script(nullptr, nullptr, false, true);
    const QString failed = FailureOf([&] { script.Run(QStringLiteral("ZuScript.CallIO('slow'); return 1;")); });
    RecordingScript::onCall = nullptr;
    QCOMPARE(failed, QStringLiteral("执行脚本失败：运行超过100毫秒"));
}

void TestZuScript::nothingOfTheThreadRunsInsideARun()
{
    // A timer and a queued call of this thread fall due while a long run goes on. Neither runs
    // inside it, and the run the timer starts starts after it.
    bool running = false;
    QStringList seen;
    QTimer::singleShot(0, [&] {
        seen << (running ? QStringLiteral("timer inside") : QStringLiteral("timer after"));
        ZuScript nested(nullptr, nullptr, false, false);
        seen << (running ? QStringLiteral("nested run inside") : QStringLiteral("run after"))
                    + nested.Run(QStringLiteral("return '';")).toString();
    });
    QMetaObject::invokeMethod(this, [&] { seen << (running ? QStringLiteral("call inside") : QStringLiteral("call after")); },
                              Qt::QueuedConnection);
    running = true;
    ZuScript script(nullptr, nullptr, false, false);
    QCOMPARE(FailureOf([&] { script.Run(QStringLiteral("var t = Date.now(); while (Date.now() - t < 300) {}")); }),
             QString());
    running = false;
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 3, 30000);
    seen.sort();
    QCOMPARE(seen, (QStringList{QStringLiteral("call after"), QStringLiteral("run after"), QStringLiteral("timer after")}));
}

void TestZuScript::codeMadeAtRunTimeWorksAsInABareEngine_data()
{
    // eval and Function, instrumented, keep their meaning.
    QTest::addColumn<QString>("source");
    QTest::newRow("direct eval sees locals") << "function f() { var x = 7; return eval('x * 2'); } return f();";
    QTest::newRow("direct eval declares locals") << "function f() { eval('var y = 3'); return y; } return f();";
    QTest::newRow("eval of a value") << "return eval(5) + eval();";
    QTest::newRow("eval of a loop") << "return eval('var s = 0; for (var i = 0; i < 5; i++) s += i; s');";
    QTest::newRow("eval within eval") << "var x = 2; return eval('eval(\"x + 1\")');";
    QTest::newRow("indirect eval is global")
        << "x = 1; function f() { var x = 2; return this.eval('x') + (0, this.eval)('typeof y'); } return f();";
    QTest::newRow("indirect eval declares globals") << "this.eval('var z = 4;'); return z;";
    QTest::newRow("eval taken as a value") << "x = 1; var e = eval; function f() { var x = 2; return e('x'); } return f();";
    QTest::newRow("eval of a local function") << "function f() { var x = 3; function g(n) { return eval('x + n'); } return g(1); } return f();";
    QTest::newRow("eval after a line without semicolon") << "var a = 1\neval('a = 2')\nreturn a;";
    QTest::newRow("Function") << "var add = Function('a', 'b', 'return a + b;'); return add(2, 3) + add.length;";
    QTest::newRow("new Function") << "var f = new Function('a, b', 'return a * b;'); return f(2, 3);";
    QTest::newRow("Function calling eval") << "var f = Function('a', 'return eval(\"a + 1\")'); return f(4);";
    QTest::newRow("Function is the constructor") << "return (function () {}).constructor === Function "
                                                    "&& Function.prototype.constructor === Function "
                                                    "&& Function('') instanceof Function;";
    QTest::newRow("array methods") << "var a = [3, 1, 2]; a.sort(); return a.concat([4]).join('-') + a.indexOf(2) "
                                      "+ a.map(function (x) { return x * 2; }).reverse().join() + [].slice.call('ab').length;";
    QTest::newRow("apply") << "return Math.max.apply(null, [1, 5, 2]) + String.fromCharCode.apply(null, [65, 66]);";
    QTest::newRow("JSON") << "return JSON.stringify({a: [1, {b: 2}], c: 'x'}) + JSON.stringify([1], function (k, v) { "
                             "return typeof v === 'number' ? v + 1 : v; }, 1);";
    QTest::newRow("a syntax error in eval") << "try { eval('a +'); } catch (e) { return e.name; }";
    QTest::newRow("a syntax error in Function") << "try { Function('return ('); } catch (e) { return e.name; }";
}

void TestZuScript::codeMadeAtRunTimeWorksAsInABareEngine()
{
    QFETCH(QString, source);
    runsAsInABareEngine(source);
}

void TestZuScript::textMethodsWorkAsInABareEngine_data()
{
    // The guarded natives answer as the engine's own, on ordinary texts (left to the engine) and
    // on long ones (searched and split by the guards): "big" is a text of 1 Mi characters, "pat"
    // a pattern of 100 found in it everywhere, so that a search of pat + 'c' compares far more
    // characters than the engine is left.
    const QString longTexts = QStringLiteral(
        "var big = 'ab'; for (var i = 0; i < 19; i++) big += big;\n"
        "var pat = ''; for (var j = 0; j < 50; j++) pat += 'ab';\n"
        "var G = (function () { return this; })();\n");
    QTest::addColumn<QString>("source");
    QTest::newRow("indexOf and lastIndexOf")
        << "var s = 'hello world, hello';\n"
           "return [s.indexOf('hello'), s.indexOf('hello', 1), s.indexOf('', 3), s.indexOf('', 99), s.indexOf('x'),\n"
           "    s.lastIndexOf('hello'), s.lastIndexOf('hello', 12), s.lastIndexOf('o', -5), s.lastIndexOf('', 4),\n"
           "    s.indexOf('o', 1.5), s.lastIndexOf('l', NaN), s.indexOf({toString: function () { return 'world'; }}),\n"
           "    s.indexOf('hello', {valueOf: function () { return 2; }}), s.indexOf(), 'undefined'.indexOf()].join();";
    QTest::newRow("indexOf and lastIndexOf from every kind of position")
        << "var texts = ['', 'a', 'abc', 'abcabc', 'a\\ud83d\\ude00b'], patterns = ['', 'a', 'ab', 'abc', 'abcd', 'c', 'x', '\\ude00'];\n"
           "var positions = [-Infinity, -1, -0.5, 0, 1, 2.9, 3, 4, 5, 6, 99, 1e20, Infinity, NaN, '2', ' 3 ', '', true, null, undefined];\n"
           "var out = [];\n"
           "for (var t = 0; t < texts.length; t++) for (var p = 0; p < patterns.length; p++) {\n"
           "  out.push(texts[t].indexOf(patterns[p]), texts[t].lastIndexOf(patterns[p]));\n"
           "  for (var q = 0; q < positions.length; q++)\n"
           "    out.push(texts[t].indexOf(patterns[p], positions[q]), texts[t].lastIndexOf(patterns[p], positions[q])); }\n"
           "return out.join();";
    QTest::newRow("indexOf and lastIndexOf over a long text")
        << longTexts + "var t = big + pat + 'c' + big;\n"
           "return [t.indexOf(pat + 'c'), t.lastIndexOf(pat + 'c'), t.indexOf(pat + 'c', 1048577), t.indexOf(pat + 'c', -7),\n"
           "    t.lastIndexOf(pat + 'c', 1048575), t.lastIndexOf(pat + 'c', 1048576), t.indexOf(pat + 'x'), t.lastIndexOf(pat + 'x'),\n"
           "    t.indexOf(pat, 5), t.lastIndexOf(pat, 99999), t.lastIndexOf(pat), t.lastIndexOf(pat + 'c', Infinity)].join();";
    QTest::newRow("receivers that are no text")
        << "var o = new String('a-b-c'); o.toString = function () { return 'x'; };\n"
           "return [o.indexOf('b'), String.prototype.indexOf.call(12345, '3'), String.prototype.split.call(true, 'u').join('|'),\n"
           "    String.prototype.lastIndexOf.call(undefined, 'd'), o.split('-').length, o.replace('b', '$&$&'), o.search('c'),\n"
           "    String(o.match('c')), String.prototype.indexOf.call({toString: function () { return 'xyz'; }}, 'z')].join();";
    QTest::newRow("receivers null and undefined")
        << "var p = String.prototype, f = p.indexOf;\n"
           "return [p.replace.call(null, 'x', 'y'), p.replace.call(null, 'n', 'N'), p.replace.call(null, /l/g, 'L'), p.indexOf.call(null, 'l'),\n"
           "    p.lastIndexOf.call(null, 'l'), p.split.call(null, 'u').join('|'), String(p.match.call(null, /l+/g)), p.search.call(null, 'l'),\n"
           "    p.replace.apply(null, ['u', 'U']), p.split.call(undefined, 'n').join('|'), f('u'), p.indexOf.call(undefined, 'f')].join();";
    QTest::newRow("a native function for each match")
        << longTexts + "var t = big.slice(0, 20000) + 'b';\n"
           "return ['abc'.replace(/b/g, String.prototype.toUpperCase), 'abc'.replace(/b/, String.prototype.toUpperCase),\n"
           "    t.replace(/b/g, String.prototype.toUpperCase).slice(-40), t.replace(/b$/, String.prototype.toUpperCase).slice(-40)].join();";
    QTest::newRow("arguments converted once each, in the native's order")
        << "var log = [], t = function (n, v) { return {toString: function () { log.push(n); return v; },\n"
           "    valueOf: function () { log.push(n + '#'); return 1; }}; };\n"
           "'a,b'.split(t('sep', ','), t('limit', 5)); 'abc'.replace(t('pat', 'b'), t('rep', 'x'));\n"
           "'abc'.indexOf(t('find', 'c'), t('from', 0)); 'abc'.lastIndexOf(t('last', 'a'), t('before', 0));\n"
           "'abc'.match(t('m', 'b')); 'abc'.search(t('s', 'c'));\n"
           "return log.join();";
    QTest::newRow("split")
        << "var s = 'a,b,,c';\n"
           "return JSON.stringify([s.split(','), s.split(',', 2), s.split(''), ''.split(''), ''.split(','), s.split(), s.split(undefined),\n"
           "    s.split(/,/), s.split(/(,)/), s.split(/,*/), 'abc'.split(/(x)?/), s.split(',', {valueOf: function () { return 1; }}),\n"
           "    'ab'.split('', 0), s.split(/,/, 1), s.split(/(,)/, 2), ''.split(/x*/), ''.split(/x/), 'a1b2'.split(/\\d/i),\n"
           "    'A\\nb'.split(/^b/m), s.split(',', -1).length]);";
    QTest::newRow("split of a long text")
        << longTexts + "var t = big + ',' + big + ',,x', u = big.slice(0, 100000) + 'xyz';\n"
           "var a = t.split(','), b = t.split(',', 2), c = u.split(''), d = t.split(pat), e = t.split(/(,)/), f = t.split(/,*/);\n"
           "return [a.length, a[0].length, a[3], b.length, c.length, c[c.length - 1], d.length, d[d.length - 1],\n"
           "    e.length, e[1], e[4], f.length, f[f.length - 1], t.split(',', 3).length, u.split('', 7).join('')].join();";
    QTest::newRow("replace")
        << "var s = 'a.b.c', G = (function () { return this; })();\n"
           "return [s.replace('.', '[$&|$`|$\\'|$$|$1|$]'), s.replace('.', function (m, i, src) { return '<' + m + i + src + '$&>'; }),\n"
           "    s.replace('x', 'y'), s.replace(/\\./g, '-'), s.replace(/(\\w)\\.(\\w)/g, '$2$1'), s.replace(/(\\w)/g, '$10$01$0$$$'),\n"
           "    s.replace(/\\w/g, function (m, i) { return m.toUpperCase() + i; }), s.replace(/b/, '[$`$\\']'),\n"
           "    'aaa'.replace(/a*/g, '-'), 'abc'.replace(/(x)?b/g, '[$1|$2]'), s.replace(/\\./g, function () { return this === G; }),\n"
           "    s.replace(/\\./g, {toString: function () { return '$\\''; }}), 'x'.replace(/x/g, function () { return {toString: function () { return 'o'; }}; }),\n"
           "    'abc'.replace(/(a)(b)(c)/g, '$3$2$1$4$33'), s.replace(/\\./g, ''), 'aXbX'.replace(/X/g, '$`')].join(' ');";
    QTest::newRow("replace in a long text")
        << longTexts + "var t = big + pat + 'c' + 'tail';\n"
           "var r1 = t.replace(pat + 'c', '[$&]'), r2 = t.replace(pat + 'c', function (m, i, src) { return i + ':' + src.length + ':' + m.length + '$\\''; });\n"
           "var r3 = t.replace(pat + 'c', function () { return this === G; });\n"
           "return [r1.length, r1.slice(-110), r2.slice(-30), t.replace(pat + 'x', 'y') === t, r3.slice(-8), t.replace(/ab/g, 'x').length].join();";
    QTest::newRow("global replaces that make millions of characters")
        << longTexts + "var t = big.slice(0, 3000), u = big.slice(0, 200);\n"
           "return [big.replace(/a/g, '$&$&').length, t.replace(/b/g, '[$`]').length, t.replace(/a/g, \"$'\").slice(-9),\n"
           "    big.replace(/b/g, function (m) { return m + m; }).length, u.replace(/a/g, '$`').length, u.replace(/b/g, \"<$'>\").slice(0, 20),\n"
           "    big.replace(/(a)(b)/g, '$2$1').slice(0, 6), u.split(/(a)(b)/).length, u.match(/ab/g).length].join();";
    // 299 matches of 60,000 characters, 17.9 Mi in all, each replaced by a text as long: the
    // text does not grow.
    QTest::newRow("global replaces of long matches by texts as long")
        << "var lit = 'x'; while (lit.length < 60000) lit += lit; lit = lit.slice(0, 60000);\n"
           "var t = ''; for (var i = 0; i < 299; i++) t += lit + '-'; var re = new RegExp(lit, 'g');\n"
           "var r1 = t.replace(re, '$&'), r2 = t.replace(re, function (m) { return m.toUpperCase(); }), r3 = t.replace(re, lit.slice(1));\n"
           "return [r1 === t, r2.length, r2.slice(59990, 60010), r3.length, t.replace(re, String.prototype.toUpperCase).length].join();";
    QTest::newRow("match and search")
        << "var s = 'x1y22z333', re = /\\d+/g; re.lastIndex = 5;\n"
           "var m1 = s.match(re), li = re.lastIndex, st1 = [RegExp.lastMatch, RegExp.leftContext, RegExp.rightContext];\n"
           "var m2 = s.match(/(\\d)(\\d)?/), m3 = s.match('\\\\d'), none = /q/g; none.lastIndex = 3; var m4 = s.match(none);\n"
           "return JSON.stringify([m1, li, st1, m2, m2.index, m2.input, m3, m4, none.lastIndex, s.search(/z/), s.search('2'), s.search('q'),\n"
           "    RegExp.lastMatch, RegExp.$1, RegExp.leftContext, 'aaa'.match(/a*?/g), 'abc'.match(/(?:)/g), 'aXbX'.match(/x/gi),\n"
           "    RegExp.rightContext]);";
    QTest::newRow("match and search in a long text")
        << longTexts + "var t = big + pat + 'c!', m = t.match(pat + 'c');\n"
           "return [m.index, m[0].length, m.input.length, m.length, RegExp.lastMatch.length, RegExp.leftContext.length, RegExp.rightContext,\n"
           "    t.search(pat + 'c'), RegExp.rightContext, t.match(pat + 'x'), t.search(pat + 'x'), RegExp.rightContext, t.match(/c!/).index].join();";
    QTest::newRow("split leaves the RegExp statics alone")
        << "/(b)/.test('abc'); var parts = 'a1b2c'.split(/(\\d)/);\n"
           "return [parts.join(), RegExp.$1, RegExp.lastMatch, RegExp.leftContext, RegExp.rightContext].join();";
    // "long": a JSON text of 4 MB with 90,000 items of three objects and arrays each, which the
    // guard parses in runs; "short" the same of 3 items, left to the native.
    const QString jsonTexts = QString::fromUtf8(R"JS(
function items(n) {
  var t = '';
  for (var i = 0; i < n; i++)
    t += (i ? ',' : '') + '{"id":' + i + ',"name":"n\\u00e9' + i + '","tags":[' + (i % 3) + ',"x",true,null],"o":{"a":-' + i + '.5e1}}';
  return t;
}
var big = ''; for (var k = 0; k < 17; k++) big += 'xxxxxxxx'; for (var m = 0; m < 12; m++) big += big;
var long = '{ "deep":[[' + items(20000) + '],[]],"dup":1,"__proto__":{"p":1},"big":"' + big + '",\n' +
  ' "items" : [' + items(70000) + '] , "count":70000,"dup":2,"e":{},"0":[]}\t';
var short = '{"items":[' + items(3) + '],"dup":1,"__proto__":{"p":1},"dup":2}';
function digest(o) {
  return [o.items.length, JSON.stringify(o.items[o.items.length - 1]), JSON.stringify(o.items[1]), o.count,
    Object.keys(o).join(), o.dup, Object.getPrototypeOf(o) === Object.prototype, JSON.stringify(o.__proto__),
    String(o.big).length, o.deep && o.deep[0].length, o.deep && JSON.stringify(o.deep[0][19999]), JSON.stringify(o.e),
    JSON.stringify(o[0])].join('|');
}
function error(t) { try { JSON.parse(t); return 'parsed'; } catch (e) { return String(e); } }
)JS");
    QTest::newRow("JSON.parse")
        << jsonTexts + QString::fromUtf8(R"JS(
return [digest(JSON.parse(short)), error(short + ','), error('[1,]'), error('{"a":1,}'), error(''),
  JSON.stringify(JSON.parse(' [1, {"a": [2, "b"]}] ', function (k, v) { return typeof v === 'number' ? v * 10 : v; })),
  JSON.parse({toString: function () { return '[7]'; }})[0], JSON.parse('"\\u00e9"')].join(' # ');
)JS");
    QTest::newRow("JSON.parse of a long text")
        << jsonTexts + QString::fromUtf8(R"JS(
return [digest(JSON.parse(long)), error(long + ','), error(long.replace('[[', '[[,')), error(long.replace('],[]]', '],]]')),
  error(long.slice(0, -3)), error(long.replace('"dup":1', '"dup" 1')), error('[' + long + ',]'), error(long + long),
  error(long.replace('[]],', '[]] 3,')), JSON.parse('[' + long + ']').length].join(' # ');
)JS");
    QTest::newRow("JSON.parse with a reviver of many small objects")
        << "var u = '{},'; while (u.length < 210000) u += u; var t = '[' + u.slice(0, 209997) + '{}]', n = 0;\n"
           "var r = JSON.parse(t, function (k, v) { n++; return k === '5' ? undefined : v; });\n"
           "return [t.length, r.length, n, 5 in r, typeof r[6]].join();";
    QTest::newRow("JSON.parse of a long text with a reviver")
        << jsonTexts + QString::fromUtf8(R"JS(
var seen = 0, holders = 0;
var r = JSON.parse(long, function (k, v) {
  seen++;
  if (this === Object(this) && Object.getPrototypeOf(this) === Object.prototype && k === '') holders++;
  if (k === 'dup') { delete this.e; this.added = 1; return v * 10; }
  if (k === '0' && this.length === 4) this.length = 2;
  if (k === 'name') return undefined;
  if (k === 'a') return [v];
  return v;
});
return [seen, holders, digest(r), JSON.stringify(r.items[5]), typeof r.e, r.added, r.dup, Object.keys(r).join()].join(' # ');
)JS");
    // Arrays nested 70,000 deep (the engine's walk holds 40,000 open), and 30,000 deep around 40,000
    // numbers: more values than the native is left.
    QTest::newRow("JSON.parse with a reviver of arrays nested deep")
        << "function text(depth, inner) { var open = '[', close = ']'; while (open.length < depth) { open += open; close += close; }\n"
           "  return open.slice(0, depth) + inner + close.slice(0, depth); }\n"
           "var numbers = '0,'; while (numbers.length < 80000) numbers += numbers; numbers = numbers.slice(0, 79999);\n"
           "var n = 0, reviver = function (k, v) { n++; return typeof v === 'number' ? v + 1 : v; };\n"
           "var deep, shallow = JSON.parse(text(30000, numbers), reviver);\n"
           "try { deep = JSON.parse(text(70000, ''), reviver); } catch (e) { deep = String(e); }\n"
           "for (var i = 0; i < 29999; i++) shallow = shallow[0];\n"
           "return [deep, n, shallow.length, shallow[39999]].join();";
    QTest::newRow("a replace inside a replacement function")
        << "return 'a-b'.replace(/\\w/g, function (m) { return m.replace(/./g, '$&$&') + 'x-y'.replace(/-/g, '+'); });";
}

void TestZuScript::textMethodsWorkAsInABareEngine()
{
    QFETCH(QString, source);
    runsAsInABareEngine(source);
}

void TestZuScript::reviverThatPutsAccessorsOnItsHolderEndsWithoutHarm_data()
{
    // A reviver that turns a member of its holder into an accessor before the walk reaches that
    // member. The engine's own walk takes the process down at such a member, so there is no
    // engine to compare with: what is expected is what the engine's reads and writes of the
    // member do (read through the getter, the answer stored through the setter, a getter without
    // a setter refusing the answer with the engine's TypeError, an answer of undefined deleting
    // the member). Each row runs in a child process of its own, so that a
    // crash fails the row instead of ending the test program. "short" texts go to the engine's
    // parser, "long" ones (70,000 numbers more) are parsed in runs. expected: the answer, or "!"
    // and the start of the failure.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    const QString prelude = QStringLiteral(
        "var log = [];\n"
        "function text(long) { var t = '{\"a\":1,\"b\":2';\n"
        "  if (long) { var pad = '0,'; while (pad.length < 140000) pad += pad; t += ',\"pad\":[' + pad.slice(0, 139999) + ']'; }\n"
        "  return t + '}'; }\n"
        "function digest(r) { var d = Object.getOwnPropertyDescriptor(r, 'b');\n"
        "  return [JSON.stringify({a: r.a, b: r.b}), d ? (d.get ? 'get' : '') + (d.set ? 'set' : '') + ('value' in d ? 'value' : '') : 'none',\n"
        "    log.join()].join(' | '); }\n");
    const struct
    {
        const char *name;
        const char *accessor; // run on the holder when the walk is at "a"
        const char *expected;
    } shapes[] = {
        {"__defineGetter__", "this.__defineGetter__('b', function () { return 'G'; })",
         "!执行脚本失败：TypeError: setting a property that has only a getter"},
        {"__defineSetter__", "this.__defineSetter__('b', function (x) { log.push('set ' + x); })", "{\"a\":1} | none | "},
        {"Object.defineProperty with get and set",
         "Object.defineProperty(this, 'b', {get: function () { return 'G'; }, set: function (x) { log.push('set ' + x); },\n"
         "  enumerable: true, configurable: true})",
         "{\"a\":1,\"b\":\"G\"} | getset | set G"},
        {"a getter that throws", "this.__defineGetter__('b', function () { throw new Error('no b'); })",
         "!执行脚本失败：Error: no b"},
    };
    for (const auto &shape : shapes) {
        for (const bool longText : {false, true}) {
            const QString source = prelude
                + QStringLiteral("return digest(JSON.parse(text(%1), function (k, v) { if (k === 'a') %2; return v; }));")
                      .arg(longText ? QStringLiteral("true") : QStringLiteral("false"), QString::fromUtf8(shape.accessor));
            QTest::addRow("%s, %s text", shape.name, longText ? "long" : "short")
                << source << QString::fromUtf8(shape.expected);
        }
    }
    QTest::newRow("the accessor put on an array holder")
        << prelude
               + "var r = JSON.parse('[1,2,3]', function (k, v) { if (k === '0') Object.defineProperty(this, '1', {get: function () {\n"
                 "  return 'G'; }, set: function (x) { log.push('set ' + x); }, enumerable: true, configurable: true}); return v; });\n"
                 "return [JSON.stringify(r), log.join()].join(' | ');"
        << "[1,\"G\",3] | ";
}

void TestZuScript::reviverThatPutsAccessorsOnItsHolderEndsWithoutHarm()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    if (inChildProcess("ZU_TEST_REVIVER_CHILD", "reviverThatPutsAccessorsOnItsHolderEndsWithoutHarm"))
        answersOrFails(source, expected);
}

void TestZuScript::nativeWorkEndsAtTheLimit_data()
{
    // Each row is one native call (or loop) that an engine without guards runs for 15 s or more
    // past a limit of 1 s. With the guards it either answers well within the limit (a search
    // made linear) or is stopped at the limit. expected: the answer, "!" and the start of the
    // failure (or of either of two, split by "|"), or "?" and an answer that a busy machine may not reach within the limit (a linear
    // search over 32 Mi characters, or the long text made before a loop): the answer then, or the
    // time-out.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    const QString timedOut = QStringLiteral("!执行脚本失败：运行超过1000毫秒");
    // s: 32 Mi a; t: 64 Ki a and a b, compared almost whole at each position of s.
    const QString longPattern = QStringLiteral(
        "var s = 'a'; for (var i = 0; i < 25; i++) s += s;\n"
        "var t = 'a'; for (var j = 0; j < 16; j++) t += t; t += 'b';\n");
    // Blocks of 16 a and a c: /(a|a)*b|c/ tries 2^16 ways in each run of a before it finds the c.
    const QString slowMatches = QStringLiteral(
        "var b = ''; for (var i = 0; i < 16; i++) b += 'a'; b += 'c';\n"
        "var s = ''; for (var j = 0; j < 1000; j++) s += b;\n");
    QTest::newRow("indexOf of a long pattern") << longPattern + "return s.indexOf(t);" << "?-1";
    QTest::newRow("lastIndexOf of a long pattern") << longPattern + "return s.lastIndexOf(t);" << "?-1";
    QTest::newRow("split by a long separator") << longPattern + "return s.split(t).length;" << "?1";
    QTest::newRow("replace of a long pattern") << longPattern + "return s.replace(t, 'x') === s;" << "?true";
    QTest::newRow("match of a long text") << longPattern + "return s.match(t);" << "?null";
    QTest::newRow("search of a long text") << longPattern + "return s.search(t);" << "?-1";
    QTest::newRow("indexOf of a long pattern again and again")
        << longPattern + "for (var k = 0; k < 1000; k++) s.indexOf(t);" << timedOut;
    QTest::newRow("split into characters") << longPattern + "return s.split('').length;" << timedOut;
    QTest::newRow("split into many pieces by an expression") << longPattern + "return s.split(/a/).length;" << timedOut;
    QTest::newRow("replace of every character") << longPattern + "return s.replace(/a/g, '$&$&').length;" << timedOut;
    QTest::newRow("replace of every character by a native")
        << longPattern + "return s.replace(/a/g, String.prototype.toUpperCase).length;" << timedOut;
    QTest::newRow("replace of every character by a native that tells another text")
        << longPattern + "var f = String.prototype.toUpperCase; f.toString = function () { return 'function () {}'; };\n"
                         "return s.replace(/a/g, f).length;"
        << timedOut;
    QTest::newRow("match of slow matches") << slowMatches + "return s.match(/(a|a)*b|c/g).length;" << timedOut;
    QTest::newRow("replace of slow matches") << slowMatches + "return s.replace(/(a|a)*b|c/g, '-').length;" << timedOut;
    QTest::newRow("split by slow matches") << slowMatches + "return s.split(/(a|a)*b|c/).length;" << timedOut;
    // A text of at most 256 characters, blocks of 14 a and a c, searched again and again: each
    // search tries 2^14 ways.
    const QString shortSlowMatches = QStringLiteral(
        "var b = ''; for (var i = 0; i < 14; i++) b += 'a'; b += 'c';\n"
        "var s = ''; while (s.length + b.length <= 256) s += b;\n");
    QTest::newRow("split by slow matches in a short text, again and again")
        << shortSlowMatches + "for (;;) s.split(/(a|a)*b|c/);" << timedOut;
    QTest::newRow("match of slow matches in a short text, again and again")
        << shortSlowMatches + "for (;;) s.match(/(a|a)*b|c/g);" << timedOut;
    QTest::newRow("replace of slow matches in a short text, again and again")
        << shortSlowMatches + "for (;;) s.replace(/(a|a)*b|c/g, '-');" << timedOut;
    // A short text, but 251 matches of 100,000 groups each: 25 million pieces (10 million took
    // about 1.6 s whole, too close to the limit for a fast machine).
    QTest::newRow("split of a short text by an expression of many groups")
        << "var src = '(a)'; for (var i = 1; i < 100000; i++) src += '(x)?';\n"
           "var s = ''; while (s.length < 250) s += 'a'; return s.split(new RegExp(src)).length;"
        << timedOut;
    // 4 Mi elements, 16 Mi characters, whose keys the engine lists (about 2 us each) before the
    // loop: the engine is not left to list them in the time the run has left. A busy machine may
    // leave the run too little time even to count them by samples: refused all the same.
    const QString notListed = QStringLiteral("!执行脚本失败：RangeError: for ... in要列出的键约有");
    const QString notCounted = QStringLiteral("执行脚本失败：RangeError: for ... in要列出键的数组长");
    QTest::newRow("for in over a parsed array")
        << "var u = '0,'; for (var i = 0; i < 22; i++) u += u; var a = JSON.parse('[' + u + '0]');\n"
           "var n = 0; for (var k in a) n++; return n;"
        << timedOut + "|" + notListed.mid(1) + "|" + notCounted;
    const QString longString = QStringLiteral("var s = 'a'; for (var i = 0; i < 24; i++) s += s; var o = new String(s);\n");
    // A busy machine may take the limit to make the text: the run then ends before the loop (the
    // work check still fails an engine left to list the keys).
    QTest::newRow("for in over a String object")
        << longString + "var n = 0; for (var k in o) n++; return n;" << timedOut + "|" + notListed.mid(1);
    QTest::newRow("for in over a String object left at once")
        << longString + "var n = 0; for (var k in o) { n++; break; } return n + k;" << timedOut + "|" + notListed.mid(1);
    // A text has no keys of its own but its indices: they are handed on a window at a time, and a
    // loop over 4 Mi of them took about 1 s whole, no longer sure to meet the limit.
    QTest::newRow("for in over a text") << longString + "var n = 0; for (var k in s) n++; return n;" << timedOut;
    QTest::newRow("for in over a text left at once")
        << longString + "var n = 0; for (var k in s) { n++; break; } return n + k;" << "?10";
    // 8 Mi empty objects in 24 Mi characters.
    const QString manyObjects = QStringLiteral("var u = '{},'; for (var i = 0; i < 23; i++) u += u; var s = '[' + u + '{}]';\n");
    QTest::newRow("JSON.parse of many objects") << manyObjects + "return JSON.parse(s).length;" << timedOut;
    QTest::newRow("JSON.parse of many objects with a reviver")
        << manyObjects + "return JSON.parse(s, function (k, v) { return v; }).length;" << timedOut;
}

void TestZuScript::nativeWorkEndsAtTheLimit()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    const int limitMs = 1000;
    // The work the run did (processor time), generous beside the limit and far below what the
    // unguarded natives take (15 s or more): a busy machine stretches the time on the clock, not
    // the work done before the limit stopped the run.
    const int marginMs = 4000;
    const TimedRun run = runTimed(limitMs, source);
    QVERIFY2(run.cpuMs < limitMs + marginMs,
             qPrintable(QStringLiteral("%1 ms of work, %2 ms on the clock").arg(run.cpuMs).arg(run.elapsedMs)));
    const QString timedOut = QStringLiteral("执行脚本失败：运行超过1000毫秒");
    if (expected.startsWith(QLatin1Char('!'))) {
        const QStringList failures = expected.mid(1).split(QLatin1Char('|'));
        QVERIFY2(std::any_of(failures.begin(), failures.end(),
                             [&run](const QString &failure) { return run.failure.startsWith(failure); }),
                 qPrintable(run.failure));
    } else if (expected.startsWith(QLatin1Char('?'))) {
        if (!run.failure.isEmpty())
            QVERIFY2(run.failure.startsWith(timedOut), qPrintable(run.failure));
        else
            QCOMPARE(run.answer, expected.mid(1));
    } else {
        QCOMPARE(run.failure, QString());
        QCOMPARE(run.answer, expected);
    }
}

void TestZuScript::keyListsAreBoundedByTheTimeLeft_data()
{
    // The engine lists every key of an object at once, unstoppable, at about a microsecond or two
    // a key (much more than it cost to make a String object of millions of characters, or an array
    // of a great length), and holds about 300 bytes a key meanwhile: Object.keys and its sisters,
    // for ... in and a reviver's walk are refused (RangeError) where the list would not fit in the
    // time the run has left, or is longer than 1 Mi keys. Each hostile row is beside the longest
    // honest use of its kind. expected: the answer, or "!" and the start of the failure; the run
    // must end within withinMs.
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<int>("withinMs");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    const auto string = [](int length) {
        return QStringLiteral("var s = 'x'; while (s.length < %1) s += s; var o = new String(s.slice(0, %1));\n").arg(length);
    };
    const QString refused = QStringLiteral("!执行脚本失败：RangeError: ");
    const int mi = 1024 * 1024;
    const struct
    {
        const char *name;
        const char *call; // lists the keys of o
        const char *what;
    } lists[] = {
        {"Object.keys", "Object.keys(o).length", "Object.keys"},
        {"Object.getOwnPropertyNames", "Object.getOwnPropertyNames(o).length", "Object.getOwnPropertyNames"},
        {"Object.defineProperties with it as properties", "Object.defineProperties({}, o)", "Object.defineProperties"},
        {"Object.create with it as properties", "Object.create(null, o)", "Object.create"},
    };
    for (const auto &list : lists) {
        QTest::addRow("%s of a String object of 4 Mi", list.name)
            << 2000 << 3000 << string(4 * mi) + "return " + list.call + ";"
            << refused + QString::fromLatin1(list.what) + "要列出的键约有4194304个";
    }
    QTest::newRow("Object.keys of a String object of 1 Mi and one")
        << 20000 << 2000 << string(mi + 1) + "return Object.keys(o).length;"
        << refused + "Object.keys要列出的键约有1048577个";
    QTest::newRow("Object.keys of a String object of 1 Mi")
        << 20000 << 20000 << string(mi) + "return Object.keys(o).length;" << "1048576";
    QTest::newRow("Object.keys of an array of 2 Mi elements")
        << 5000 << 6000 << "var a = []; for (var i = 0; i < 2097152; i++) a.push(i); return Object.keys(a).length;"
        << refused + "Object.keys要列出的键约有2097152个";
    // The walk of a reviver lists the names of each object it comes to, a String object's
    // indices among them.
    const QString revived = QStringLiteral(
        "var calls = 0; JSON.parse('{\"a\":1,\"b\":{}}', function (k, v) { calls++; if (k === 'a') this.b = o; return v; });\n"
        "return calls;");
    QTest::newRow("the walk of a reviver into a String object of 4 Mi")
        << 2000 << 3000 << string(4 * mi) + revived << refused + "JSON.parse要列出的键约有4194304个";
    QTest::newRow("the walk of a reviver into a String object of 100,000")
        << 20000 << 20000 << string(100000) + revived << "100003";
    // 4 Mi elements in the first 16 Mi indices of an array of 1 Gi: a count from one sample in
    // each of 64 stretches misses them three times in four. From about 2.2 s left the keys that
    // fit are the most the engine is left (1 Mi): a longer limit counts the same way, and a busy
    // machine still makes the array within it. Making it is most of the work (up to 4.5 s of it
    // on a busy machine); four lists of its keys would be 30 s more.
    QTest::newRow("for in over an array of a great length, its elements in one stretch")
        << 20000 << 15000
        << "var a = []; a.length = 1073741824; for (var i = 0; i < 16777216; i += 4) a[i] = 1;\n"
           "var refusals = 0; for (var t = 0; t < 4; t++) { try { for (var k in a) break; } catch (e) { if (e instanceof RangeError) refusals++; } }\n"
           "return refusals;"
        << "4";
    // 100,000 keys take the engine about 0.1 s to list: with 350 ms left they are listed. On a busy
    // machine the time left is what decides: the run may meet its limit before the loop ends, or
    // come to the loop with less than 0.1 s left and be refused; a refusal with at least 0.15 s
    // left (by the script's count, which is never more than the run's) is a guard that refuses
    // honest work.
    QTest::newRow("for in over 100,000 elements with 350 ms left")
        << 1000 << 1300
        << "var start = Date.now(), a = []; for (var i = 0; i < 100000; i++) a.push(i); while (Date.now() - start < 650) ;\n"
           "var left = 1000 - (Date.now() - RUN_START_MS), n = 0;\n"
           "try { for (var k in a) n++; } catch (e) {\n"
           "  if (!(e instanceof RangeError)) throw e;\n"
           "  return left < 150 ? 'refused with little time left' : 'refused with ' + left + ' ms left: ' + e; }\n"
           "return n;"
        << "100000|refused with little time left|!执行脚本失败：运行超过1000毫秒";
    QTest::newRow("for in over a String object of 2 Mi under a long limit")
        << 20000 << 2000 << string(2 * mi) + "var n = 0; for (var k in o) n++; return n;"
        << refused + "for ... in要列出的键约有2097152个";
    QTest::newRow("for in over a String object of 1 Mi")
        << 20000 << 20000 << string(mi) + "var n = 0; for (var k in o) n++; return n;" << "1048576";
}

void TestZuScript::keyListsAreBoundedByTheTimeLeft()
{
    QFETCH(int, limitMs);
    QFETCH(int, withinMs);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    checkTimedRun(limitMs, withinMs, source, expected);
}

void TestZuScript::textsMadeByNativesAreBounded_data()
{
    // A native that puts a text together from the texts of its parts (an array joined, a global
    // replace by a function, JSON.stringify) makes it at once, unstoppable, however long: 32 texts
    // of 1 Mi characters (made in microseconds) make 32 Mi. Such a text is refused (RangeError)
    // once it would pass 16 Mi characters (a replace: once it would grow its text by more), each
    // hostile row beside the longest text that passes. expected: the answer, or "!" and the start
    // of the failure.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    const QString big = QStringLiteral(
        "var big = 'x'; for (var i = 0; i < 20; i++) big += big;\n"
        "function many(n, item) { var a = []; for (var j = 0; j < n; j++) a.push(item); return a; }\n");
    const QString refused = QStringLiteral("!执行脚本失败：RangeError: ");
    const QString joinedTooLong = refused + "join生成的文本超过16777216个字符";
    QTest::newRow("join of 32 texts of 1 Mi") << big + "return many(32, big).join('').length;" << joinedTooLong;
    QTest::newRow("join of 16 texts of 1 Mi") << big + "return many(16, big).join('').length;" << "16777216";
    QTest::newRow("join by a separator of 1 Mi") << big + "return many(17, 1).join(big).length;" << joinedTooLong;
    QTest::newRow("join of objects whose texts are long")
        << big + "return many(32, {toString: function () { return big; }}).join().length;" << joinedTooLong;
    QTest::newRow("toString of 32 texts of 1 Mi")
        << big + "return many(32, big).toString().length;" << refused + "toString生成的文本超过16777216个字符";
    QTest::newRow("an array of 32 texts of 1 Mi made a text")
        << big + "return ('' + many(32, big)).length;" << refused + "toString生成的文本超过16777216个字符";
    QTest::newRow("an array of 16 texts of 1 Mi made a text")
        << big + "return ('' + many(16, big.slice(1))).length;" << "16777215";
    QTest::newRow("toLocaleString of 32 texts of 1 Mi")
        << big + "return many(32, big).toLocaleString().length;" << refused + "toLocaleString生成的文本超过16777216个字符";
    QTest::newRow("toLocaleString of objects whose texts are long")
        << big + "return many(32, {toLocaleString: function () { return big; }}).toLocaleString().length;"
        << refused + "toLocaleString生成的文本超过16777216个字符";
    const QString grownTooLong = refused + "replace替换后的文本比原文多出超过16777216个字符";
    QTest::newRow("replace by a function in a short text")
        << big + "return many(100, 'a').join('').replace(/a/g, function () { return big; }).length;" << grownTooLong;
    QTest::newRow("replace by a function that grows a short text by 16 Mi")
        << big + "var long = big + big + big + big + 'x'; return 'aaaa'.replace(/a/g, function () { return long; }).length;"
        << "16777220";
    QTest::newRow("replace by a function that grows a short text by 16 Mi and one")
        << big + "var long = big + big + big + big + 'xx'; return 'aaaa'.replace(/a/g, function () { return long; }).length;"
        << grownTooLong;
    const QString stringifiedTooLong = refused + "JSON.stringify生成的文本超过16777216个字符";
    QTest::newRow("JSON.stringify of 32 texts of 1 Mi") << big + "return JSON.stringify(many(32, big)).length;"
                                                        << stringifiedTooLong;
    QTest::newRow("JSON.stringify of 15 texts of 1 Mi") << big + "return JSON.stringify(many(15, big)).length;"
                                                        << "15728686";
    QTest::newRow("JSON.stringify of an object with 32 names of 1 Mi")
        << big + "var o = {}; for (var i = 0; i < 32; i++) o[i + big] = i; return JSON.stringify(o).length;"
        << stringifiedTooLong;
    // Each level indents its members by ten more characters: 3000 levels make 45 Mi characters.
    QTest::newRow("JSON.stringify of 3000 nested arrays, indented")
        << "var a = [], o = a; for (var i = 0; i < 3000; i++) { var n = []; o.push(n); o = n; }\n"
           "return JSON.stringify(a, null, 10).length;"
        << stringifiedTooLong;
    QTest::newRow("JSON.stringify of 3000 nested arrays, indented by a Number object")
        << "var a = [], o = a; for (var i = 0; i < 3000; i++) { var n = []; o.push(n); o = n; }\n"
           "return JSON.stringify(a, null, new Number(10)).length;"
        << stringifiedTooLong;
    QTest::newRow("JSON.stringify of 1000 nested arrays, indented")
        << "var a = [], o = a; for (var i = 0; i < 1000; i++) { var n = []; o.push(n); o = n; }\n"
           "return JSON.stringify(a, null, 10).length;"
        << "10004002";
}

void TestZuScript::textsMadeByNativesAreBounded()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    // The texts are refused for their length, whatever the time: a busy machine may take the usual
    // limit to make what they are made of, and the work allowed is what bounds them.
    checkTimedRun(HonestWorkLimitMs, ZuScript::DefaultRunTimeLimitMs + 1000, source, expected);
}

void TestZuScript::joinsWorkAsInABareEngine_data()
{
    // What join, toString and toLocaleString of an array make, in every way a script reaches
    // them, with the elements read and made texts once each, in their order.
    QTest::addColumn<QString>("source");
    QTest::newRow("separators")
        << "var a = [1, 'b', true, null, undefined, , 2.5]; a.length = 9;\n"
           "return [a.join(), a.join(undefined), a.join(''), a.join(' - '), a.join(null), a.join(0), a.join({toString: function () { return '|'; }})].join('\\n');";
    QTest::newRow("nested arrays, and an array inside itself")
        << "var a = [1, [2, [3, [4]]], []]; var c = [1, 2]; c.push(c); c.push([c, 3]);\n"
           "return [a.join(';'), a.toString(), String(a), c.join('-'), c.toString(), '' + [c], c.toLocaleString()].join('\\n');";
    QTest::newRow("elements that are objects, read once each, in order")
        << "var log = [], a = [];\n"
           "for (var i = 0; i < 4; i++) (function (n) { Object.defineProperty(a, n, {get: function () { log.push('get' + n);\n"
           "  return {toString: function () { log.push('text' + n); return 'T' + n; }, valueOf: function () { return 'V'; },\n"
           "    toLocaleString: function () { log.push('locale' + n); return 'L' + n; }}; }, enumerable: true, configurable: true}); })(i);\n"
           "return [a.join('+'), a.toString(), a.toLocaleString(), log.join()].join('\\n');";
    QTest::newRow("holes read from the prototype")
        << "Array.prototype[1] = 'proto'; var a = [0, , 2]; var r = [a.join(), a.toString()].join('|'); delete Array.prototype[1]; return r;";
    QTest::newRow("toLocaleString of what is no object, and of dates")
        << "var d = new Date(2020, 0, 2, 3, 4, 5);\n"
           "return [[1234.5, 'x', true, d, null].toLocaleString(), [d].toLocaleString() === d.toLocaleString()].join('|');";
    QTest::newRow("toLocaleString that is no function, or a getter")
        << "var a = [{toLocaleString: 5, toString: function () { return 'S'; }}, Object.create({get toLocaleString() {\n"
           "  return function () { return 'G' + (this === a[1]); }; }})]; return a.toLocaleString();";
    QTest::newRow("generic receivers")
        << "var like = {length: 3, 0: 'a', 2: 'c'}; var j = Array.prototype.join;\n"
           "return [j.call(like, '-'), j.call('xyz', '.'), j.call(new String('uv')), j.call(5), j.call({}), j.call(true),\n"
           "    Array.prototype.toLocaleString.call([7, 8])].join('|');";
    QTest::newRow("failures")
        << "var out = [];\n"
           "function attempt(f) { try { out.push(String(f())); } catch (e) { out.push('E:' + e.name); } }\n"
           "attempt(function () { return Array.prototype.toString.call({length: 1, 0: 1}); });\n"
           "attempt(function () { return Array.prototype.toLocaleString.call('ab'); });\n"
           "attempt(function () { return [1, {toString: function () { throw new TypeError('no'); }}, 3].join(); });\n"
           "attempt(function () { return [{toString: function () { return {}; }, valueOf: function () { return {}; }}].join(); });\n"
           "attempt(function () { return [1].join({toString: function () { throw new RangeError('sep'); }}); });\n"
           "attempt(function () { var a = [1, 2]; a.toString = function () { return 'own'; }; return a + '|' + [a] + '|' + a.join(); });\n"
           "attempt(function () { return [1, [2, 3]].join.call([4, [5]], '/'); });\n"
           "return out.join('\\n');";
    QTest::newRow("the array grows and shrinks while it is read")
        << "var a = [1, 2, 3]; Object.defineProperty(a, 1, {get: function () { a.push(9); a.length = 5; return 'x'; }, configurable: true});\n"
           "var b = [1, 2, 3, 4]; Object.defineProperty(b, 1, {get: function () { b.length = 1; return 'y'; }, configurable: true});\n"
           "return [a.join(), b.join(), a.length, b.length].join('|');";
    QTest::newRow("an array deeply nested")
        << "var a = [], o = a; for (var i = 0; i < 20; i++) { var n = [i]; o.push(n); o = n; } return a.join() + '|' + a.toLocaleString();";
}

void TestZuScript::joinsWorkAsInABareEngine()
{
    QFETCH(QString, source);
    runsAsInABareEngine(source);
}

void TestZuScript::jsonParseAnswersAsTheEngine_data()
{
    // JSON.parse as the engine answers it, where the engine does not end the process: a reviver's
    // answers written as the engine writes them, its throw, a call without a text, and nesting
    // the engine parses. expected: empty for the bare engine's answer, else the answer, or "!" and
    // the start of the failure.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a reviver that puts a getter on the member it is given")
        << "var log = []; try { JSON.parse('{\"a\":1,\"b\":2}', function (k, v) { log.push(k);\n"
           "  if (k === 'a') this.__defineGetter__('a', function () { return 'G'; }); return v; }); } catch (e) { log.push(String(e)); }\n"
           "return log.join();"
        << "";
    QTest::newRow("a reviver that puts a getter on the member of an array it is given")
        << "var log = []; var r = JSON.parse('[1,2]', function (k, v) { log.push(k);\n"
           "  if (k === '0') this.__defineGetter__('0', function () { return 'G'; }); return v; });\n"
           "return JSON.stringify(r) + log.join();"
        << "";
    QTest::newRow("a reviver that throws, the holder an object")
        << "var h; try { JSON.parse('{\"a\":1,\"b\":2}', function (k, v) { h = h || this; if (k === 'a') throw 'T'; return v; }); }\n"
           "catch (e) { return e + ' ' + JSON.stringify(h) + ' ' + ('a' in h); }"
        << "";
    QTest::newRow("a reviver that throws, the holder an array")
        << "var h; try { JSON.parse('[1,2]', function (k, v) { h = h || this; if (k === '0') throw 'T'; return v; }); }\n"
           "catch (e) { return e + ' ' + JSON.stringify(h) + ' ' + (0 in h); }"
        << "";
    QTest::newRow("a reviver that throws, deep in the text")
        << "var holders = []; try { JSON.parse('{\"a\":{\"b\":[1,{\"c\":2}]},\"d\":3}', function (k, v) { holders.push(this);\n"
           "  if (k === 'c') throw new Error('at ' + k); return v; }); } catch (e) { return e + ' ' + JSON.stringify(holders[0]); }"
        << "";
    QTest::newRow("JSON.parse without a text")
        << "var out = []; try { JSON.parse(); } catch (e) { out.push(String(e)); } try { JSON.parse(undefined); } catch (e) { out.push(String(e)); }\n"
           "return out.join('|');"
        << "";
    const QString nested = QStringLiteral(
        "function nested(n, end) { var open = '[', close = ']'; while (open.length < n) { open += open; close += close; }\n"
        "  return open.slice(0, n) + close.slice(0, end); }\n");
    QTest::newRow("98,304 nested arrays")
        << nested + "var r = JSON.parse(nested(98304, 98304)), d = 0; while (r.length) { r = r[0]; d++; } return d;" << "";
    QTest::newRow("98,305 nested arrays")
        << nested + "return JSON.parse(nested(98305, 98305)).length;"
        << "!执行脚本失败：RangeError: JSON文本中超过65536个字符的对象和数组多于65536个";
    QTest::newRow("98,305 nested arrays, one of them never closed")
        << nested + "return JSON.parse(nested(98305, 98304)).length;"
        << "!执行脚本失败：SyntaxError: Unable to parse JSON string";
}

void TestZuScript::jsonParseAnswersAsTheEngine()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    if (expected.isEmpty()) {
        runsAsInABareEngine(source);
        return;
    }
    ZuScript script(nullptr, nullptr, false, false);
    QString answer;
    const QString failure = FailureOf([&] { answer = script.Run(source).toString(); });
    if (expected.startsWith(QLatin1Char('!'))) {
        QVERIFY2(failure.startsWith(expected.mid(1)), qPrintable(failure));
    } else {
        QCOMPARE(failure, QString());
        QCOMPARE(answer, expected);
    }
}

void TestZuScript::forInWorksAsInABareEngine_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("order and values")
        << "var o = {b: 1, a: 2, 10: 3, 2: 4}, s = []; for (var k in o) s.push(k + '=' + o[k]); return s.join();";
    QTest::newRow("inherited keys once, hidden ones passed")
        << "function P() { this.own = 1; } P.prototype.inherited = 2; P.prototype.own = 3;\n"
           "var o = new P(), s = []; Object.defineProperty(o, 'hidden', {value: 1, enumerable: false});\n"
           "Object.defineProperty(P.prototype, 'hidden', {value: 1, enumerable: true});\n"
           "for (var k in o) s.push(k); return s.join();";
    QTest::newRow("keys deleted on the way passed, keys added not visited")
        << "var o = {a: 1, b: 2, c: 3}, s = []; for (var k in o) { s.push(k); delete o.b; o.z = 1; } return s.join();";
    QTest::newRow("arrays, strings and what is no object")
        << "var a = [1, , 3], s = []; a.x = 4; for (var i in a) s.push(i);\n"
           "for (var j in 'abc') s.push(j); var o = new String('xy'); o.p = 1; for (var m in o) s.push(m);\n"
           "var n = 0; for (var k in null) n++; for (k in undefined) n++; for (k in 5) n++; for (k in true) n++;\n"
           "return s.join() + n + k;";
    QTest::newRow("keys are texts") << "var t = []; for (var k in [5, 6]) t.push(typeof k + k); return t.join();";
    QTest::newRow("the left side taken at each key, the object read once")
        << "var o = {x: {}}, a = [], n = 0, m = 0, s, t = {};\n"
           "for (o.x.k in {p: 1, q: 2}) ; for (a[n++] in (m++, {r: 1, t: 2})) ; for ((s) in {u: 1}) ; for (t['w'] in [0]) ;\n"
           "return [o.x.k, a.join(), n, m, s, t.w].join();";
    QTest::newRow("a declaration with a value, and none for an empty object")
        << "for (var k = 'first' in {}) ; for (var j = 'second' in {y: 1}) ; return k + j;";
    QTest::newRow("break, continue and labels")
        << "var s = ''; outer: for (var a in {x: 1, y: 2, z: 3}) { for (var b in {p: 1, q: 2}) {\n"
           "  if (b === 'q') continue outer; if (a === 'z') break outer; s += a + b; } } return s;";
    QTest::newRow("completion values")
        << "return [eval('for (var k in {a: 1, b: 2}) k'), eval('1; for (var k in {}) k'), String(eval('for (var k in {a: 1}) ;')),\n"
           "    eval('for (var k in {c: 1}) if (k) \"yes\"; else \"no\"')].join();";
    QTest::newRow("in code made by eval and Function")
        << "return eval('var s = \"\"; for (var k in {a: 1, b: 2}) s += k; s') + Function('o', 'var s = \"\"; for (var k in o) s += k; return s;')({c: 1, d: 2});";
    QTest::newRow("a loop in the object and in the left side of another")
        << "var s = ''; for (var k in (function () { var o = {}; for (var j in {a: 1, b: 2}) o[j + j] = 1; return o; })()) s += k;\n"
           "var t = {}; for (t[(function () { var n = 0; for (var q in {x: 1, y: 1}) n++; return n; })()] in {m: 1}) ;\n"
           "return s + JSON.stringify(t);";
    QTest::newRow("over the global object")
        << "var probe = 1; var s = []; for (var k in this) if (k === 'probe') s.push(k); return s.join();";
    QTest::newRow("a long array, with keys deleted on the way")
        << "var a = []; for (var i = 0; i < 100000; i++) a.push(i);\n"
           "var n = 0, sum = 0, last; for (var k in a) { n++; sum += +k; last = k; if (k == 10) { delete a[20]; a.length = 99990; } }\n"
           "return [n, sum, last, typeof last].join();";
    QTest::newRow("a long String object, and one as a prototype")
        << "var s = 'ab'; for (var i = 0; i < 16; i++) s += s; var o = new String(s), n = 0, c = '';\n"
           "for (var k in o) { n++; if (n < 4 || n > 131070) c += k + o[k]; }\n"
           "var p = Object.create(o), m = 0; p.own = 1; p[5] = 'x'; for (var j in p) { m++; if (m < 4) c += j; } return n + c + m;";
    // Longer than the 64 Ki the natives walk: an index added where there was none, named
    // properties of their own, deleted and added on the way.
    QTest::newRow("a long array whose holes are filled on the way")
        << "var a = []; for (var i = 0; i < 70000; i++) a.push(i); delete a[69999]; delete a[5];\n"
           "var n = 0, s = 0; for (var k in a) { n++; s += +k; if (n === 1) { a[69999] = 1; a[5] = 1; } } return [n, s].join();";
    QTest::newRow("a long array with named properties")
        << "var a = []; for (var i = 0; i < 70000; i++) a.push(i); a.x = 1; a.y = 2;\n"
           "var n = 0, named = ''; for (var k in a) { n++; if (isNaN(k)) named += k;\n"
           "  if (n === 1) { delete a.y; a.z = 3; a[70000] = 1; } } return [n, named].join();";
    QTest::newRow("a long String object with named properties")
        << "var s = 'ab'; for (var i = 0; i < 16; i++) s += s; var o = new String(s); o.extra = 1; o.gone = 2;\n"
           "var n = 0, named = ''; for (var k in o) { n++; if (isNaN(k)) named += k; if (n === 1) { delete o.gone; o.late = 3; } }\n"
           "return [n, named].join();";
    QTest::newRow("a long text, String.prototype with keys")
        << "var s = 'ab'; for (var i = 0; i < 16; i++) s += s; String.prototype.extra = 1; String.prototype[3] = 'x';\n"
           "var n = 0, named = ''; for (var k in s) { n++; if (isNaN(k)) named += k; } return [n, named].join();";
    QTest::newRow("a sparse array of a great length")
        << "var a = []; a[4000000000] = 1; a[7] = 2; a[123456789] = 3; a[65] = 4; var s = []; for (var k in a) s.push(k); return s.join();";
    QTest::newRow("accessors on the prototypes named like the loop's own parts")
        << "var log = [], names = ['go', 'key', 'object', 'keys', 'next', 'length'];\n"
           "function trap(target, name) { Object.defineProperty(target, name, {get: function () { log.push('get ' + name); },\n"
           "    set: function () { log.push('set ' + name); }, configurable: true}); }\n"
           "for (var i = 0; i < 6; i++) { trap(Object.prototype, names[i]); trap(Array.prototype, String(i)); }\n"
           "var s = []; for (var k in {a: 1, b: 2}) s.push(k); for (var j in [7, 8]) s.push(j);\n"
           "return s.join() + '|' + log.join();";
    QTest::newRow("a parsed object of many keys")
        << "var t = '{'; for (var i = 0; i < 70000; i++) t += (i ? ',' : '') + '\"k' + (i * 7 % 70000) + '\":' + i;\n"
           "var o = JSON.parse(t + '}'), n = 0, s = 0, first = ''; for (var k in o) { n++; s += o[k]; if (n < 3) first += k; } return [n, s, first].join();";
}

void TestZuScript::forInWorksAsInABareEngine()
{
    QFETCH(QString, source);
    runsAsInABareEngine(source);
}

void TestZuScript::forInLeftSideAsInABareEngine_data()
{
    // Left sides of for ... in: a name or member takes the keys (on literals too); any other
    // expression throws the engine's ReferenceError where the loop is reached, before the object
    // is read (also in a branch that never runs, or in eval text); what the engine's grammar does
    // not take is a SyntaxError of the whole text, as there.
    QTest::addColumn<QString>("source");
    const QString start = QStringLiteral("var o = {a: 1, b: 2}, r = '', n = 0;\n"
                                         "function f() { r += 'f'; return {}; }\n"
                                         "function obj() { r += 'o'; return o; }\n");
    const auto caught = [&](const QString &loop) { return start + "try { " + loop + " } catch (e) { r += e; } return r;"; };
    QTest::newRow("member of a string") << start + "for ('abc'.p in o) r += 'x'; return r;";
    QTest::newRow("member of a double-quoted string") << start + "for (\"abc\".p in o) r += 'x'; return r;";
    QTest::newRow("member of a number") << start + "for (1..p in o) r += 'x'; return r;";
    QTest::newRow("member of a regular expression") << start + "for (/x/.p in o) r += 'x'; return r;";
    QTest::newRow("index of a string") << start + "for ('s'[0] in o) r += 'x'; return r;";
    QTest::newRow("member of new") << start + "function F() {} for (new F().k in o) r += 'x'; return r;";
    QTest::newRow("name in parentheses") << start + "var k; for ((k) in o) r += k; return r;";
    QTest::newRow("call") << caught("for (f() in obj()) r += 'b';");
    QTest::newRow("call in parentheses") << caught("for ((f()) in {}) r += 'b';");
    QTest::newRow("this") << caught("for (this in obj()) r += 'b';");
    QTest::newRow("number") << caught("for (1 in obj()) r += 'b';");
    QTest::newRow("new without arguments") << caught("for (new Object in obj()) r += 'b';");
    QTest::newRow("array literal") << caught("for ([] in obj()) r += 'b';");
    QTest::newRow("in a branch that never runs") << start + "if (n) for (f() in o) ; return 'ran';";
    QTest::newRow("in eval text") << caught("eval('for (this in obj()) ;');");
    QTest::newRow("in eval text, in a branch that never runs") << start + "eval('if (n) for (1 in o) ;'); return 'ran';";
    QTest::newRow("var with two names") << start + "for (var a, b in o) ; return 1;";
    QTest::newRow("var with a value and two names") << start + "for (var a = 1, b in o) ; return 1;";
    QTest::newRow("two names") << start + "for (a, b in o) ; return 1;";
    QTest::newRow("an assignment") << start + "for (a = 1 in o) ; return 1;";
    QTest::newRow("a sum") << start + "for (a + b in o) ; return 1;";
    QTest::newRow("var with two names in eval text") << caught("eval('for (var a, b in o) ;');");
}

void TestZuScript::forInLeftSideAsInABareEngine()
{
    QFETCH(QString, source);
    QString bareError;
    const QString expected = bareEngineResult(source, bareError);
    ZuScript script(nullptr, nullptr, false, false);
    QString result;
    const QString failure = FailureOf([&] { result = script.Run(source).toString(); });
    if (bareError.isEmpty()) {
        QCOMPARE(failure, QString());
        QCOMPARE(result, expected);
    } else {
        QVERIFY2(bareError.startsWith(QLatin1String("SyntaxError")), qPrintable(bareError));
        QVERIFY2(failure.startsWith(QStringLiteral("执行脚本失败：SyntaxError")), qPrintable(failure));
    }
}

void TestZuScript::scriptsThatCrashABareEngineEndWithoutHarm_data()
{
    // Each row takes a bare engine's process down: a getter-only accessor written twice, written
    // and then described or redefined (made by a literal, __defineGetter__, defineProperty,
    // defineProperties or create, on an ordinary object, an array, a Date, the global object,
    // also in eval text), and regular expressions whose groups nest 20,000 deep (a literal, the
    // RegExp constructor, compile, search and match of a text). Each runs in a child process,
    // so that a crash fails the row. expected: the answer, or "!" and the start of the failure.
    // The last rows are the longest honest uses: a script's own setter, and 256 levels.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    const QString getter = QStringLiteral("function () { return 'G'; }");
    QTest::newRow("literal, two writes") << "var o = {get a() { return 'G'; }}; o.a = 2; o.a = 3; return o.a;" << "G";
    QTest::newRow("literal, a write in a loop")
        << "var o = {get a() { return 'G'; }}; for (var i = 0; i < 3; i++) o.a = i; return o.a;" << "G";
    QTest::newRow("literal, a write, then the descriptor")
        << "var o = {get a() { return 'G'; }}; o.a = 2; var d = Object.getOwnPropertyDescriptor(o, 'a');\n"
           "return [typeof d.get, typeof d.set, d.enumerable, d.configurable, o.a].join();"
        << "function,function,true,true,G";
    QTest::newRow("literal, a write, then a redefinition")
        << "var o = {get a() { return 'G'; }}; o.a = 2; Object.defineProperty(o, 'a', {value: 5}); o.a = 6; return o.a;"
        << "6";
    QTest::newRow("__defineGetter__ on the global object")
        << "this.__defineGetter__('gg', " + getter + "); gg = 2; gg = 3; return gg;" << "G";
    QTest::newRow("defineProperty on an array")
        << "var o = [1]; Object.defineProperty(o, 'a', {get: " + getter + "}); o.a = 1; o.a = 2;\n"
           "return o.a + Object.getOwnPropertyDescriptor(o, 'a').configurable;"
        << "Gfalse";
    QTest::newRow("defineProperties, then the setter taken away")
        << "var o = {}; Object.defineProperties(o, {a: {get: " + getter + ", set: function (v) {}, configurable: true}});\n"
           "Object.defineProperty(o, 'a', {set: undefined}); o.a = 2; o.a = 3; return o.a;"
        << "G";
    QTest::newRow("create on a Date") << "var o = Object.create(new Date(0), {a: {get: " + getter + "}}); o.a = 1; o.a = 2; return o.a;"
                                      << "G";
    QTest::newRow("inherited") << "var p = {get a() { return 'G'; }}, c = Object.create(p); c.a = 1; c.a = 2;\n"
                                  "return c.a + c.hasOwnProperty('a');"
                               << "Gfalse";
    QTest::newRow("in eval text") << "return eval('var o = {get a() { return 1; }}; o.a = 2; o.a = 3; o.a');" << "1";
    QTest::newRow("a descriptor read once, in the engine's order")
        << "var log = [], d = {}; ['enumerable', 'configurable', 'value', 'writable', 'get', 'set'].forEach(function (k) {\n"
           "  if (k !== 'value' && k !== 'writable') d.__defineGetter__(k, function () { log.push(k); return k === 'get' ? function () { return 'G'; } : k === 'set' ? undefined : true; }); });\n"
           "var o = {}; Object.defineProperty(o, 'a', d); o.a = 1; o.a = 2; return log.join() + '|' + o.a;"
        << "enumerable,configurable,get,set|G";
    QTest::newRow("the script's own setter stays")
        << "var log = [], o = {get a() { return 'G'; }, set a(v) { log.push(v); }}; o.a = 1; o.a = 2;\n"
           "Object.defineProperty(o, 'b', {get: " + getter + ", set: function (v) { log.push('b' + v); }}); o.b = 3;\n"
           "return log.join() + '|' + o.a + o.b;"
        << "1,2,b3|GG";

    const QString deep = QString(20000, QLatin1Char('(')) + QLatin1Char('a') + QString(20000, QLatin1Char(')'));
    const QString make = QStringLiteral("var s = ''; for (var i = 0; i < %1; i++) s += '('; s += 'a'; for (var i = 0; i < %1; i++) s += ')';\n");
    const QString refused = QStringLiteral("!执行脚本失败：SyntaxError: 正则表达式的分组嵌套超过256层");
    QTest::newRow("regular expression literal") << "return /" + deep + "/.test('a');" << "!执行脚本失败：正则表达式的分组嵌套超过256层";
    QTest::newRow("regular expression literal in eval text") << "return eval('/" + deep + "/.test(1)');" << refused;
    QTest::newRow("RegExp") << make.arg(20000) + "return new RegExp(s).test('a');" << refused;
    QTest::newRow("RegExp called") << make.arg(20000) + "return RegExp(s).test('a');" << refused;
    QTest::newRow("compile") << make.arg(20000) + "return /a/.compile(s);" << refused;
    QTest::newRow("search") << make.arg(30000) + "return 'a'.search(s);" << refused;
    QTest::newRow("match") << make.arg(20000) + "return 'a'.match(s);" << refused;
    QTest::newRow("256 levels") << make.arg(256) + "var r = /b/; r.compile(s); return [new RegExp(s).test('a'), 'a'.search(s), r.test('a'),\n"
                                                   "  /" + QString(256, QLatin1Char('(')) + "a" + QString(256, QLatin1Char(')')) + "/.test('a')].join();"
                                << "true,0,true,true";
}

void TestZuScript::scriptsThatCrashABareEngineEndWithoutHarm()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    if (inChildProcess("ZU_TEST_CRASH_CHILD", "scriptsThatCrashABareEngineEndWithoutHarm"))
        answersOrFails(source, expected);
}

void TestZuScript::nestingBoundHoldsOnASmallStack()
{
    // Patterns nested as deeply as a script may nest them compile on a thread of 256 KiB, where
    // 1,000 levels take a bare engine's process down.
    QString answer;
    QString failure;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        ZuScript script(nullptr, nullptr, false, false);
        failure = FailureOf([&] {
            answer = script.Run(QStringLiteral("var s = ''; for (var i = 0; i < 256; i++) s = '(?:' + s + 'a)';\n"
                                               "return [new RegExp(s).test('a'), 'a'.search(s)].join();"))
                         .toString();
        });
    }));
    thread->setStackSize(256 * 1024);
    thread->start();
    QVERIFY(thread->wait(60000));
    QCOMPARE(failure, QString());
    QCOMPARE(answer, QStringLiteral("false,-1"));
}

void TestZuScript::guardsAreNamedAsTheNatives()
{
    runsAsInABareEngine(QStringLiteral(
        "var f = [String.prototype.indexOf, String.prototype.replace, Array.prototype.join, JSON.stringify,\n"
        "  Object.defineProperty, Object.prototype.__defineGetter__, RegExp, RegExp.prototype.compile];\n"
        "return f.map(function (g) { return g.name + ':' + g.length + ':' + /^function (\\w*)/.exec(String(g))[1]; }).join();"));
}

void TestZuScript::loopStateCannotBeTakenOver_data()
{
    // A for ... in loop's state put in place by the script (through eval, through a name read
    // from the function's own text, through a with statement's object, through eval text in a
    // with) never keeps the loop turning past the limit: each row ran until killed. The longest
    // honest use: a for ... in inside with and in eval text, over many keys, ends with its
    // answer.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("failure");
    const QString state = QStringLiteral("var A = {0: {}, 2: 7, 3: 0, 4: false, 6: 'x'};\n"
                                         "Object.defineProperty(A, '1', {value: 6, writable: false});\n");
    const QString nameOfState = QStringLiteral(
        "var src = arguments.callee.toString(), at = src.indexOf('$' + 'zuKeys'), name = '$' + 'zuKeys';\n"
        "for (var i = at + 7; src.charAt(i) >= '0' && src.charAt(i) <= '9'; i++) name += src.charAt(i);\n");
    const QString reserved = QStringLiteral("执行脚本失败：SyntaxError: 脚本不能使用保留的名字$zuKeys...");
    const QString timedOut = QStringLiteral("执行脚本失败：运行超过500毫秒");
    QTest::newRow("eval of a guessed name") << state + "for (var k in {a: 1}) eval('$zuKeys1 = A');" << reserved;
    QTest::newRow("eval of the name in the function's text") << nameOfState + state + "for (var k in {a: 1}) eval(name + ' = A');"
                                                             << reserved;
    QTest::newRow("Function of the name") << nameOfState + state + "for (var k in {a: 1}) Function(name + ' = 1')();"
                                          << reserved;
    QTest::newRow("with, the name read only on its object")
        << nameOfState + state + "var o = {}; Object.defineProperty(o, name, {value: A, writable: false});\n"
                                 "with (o) { for (var k in {}) ; } return 'done';"
        << timedOut;
    QTest::newRow("with, the name a getter on its object")
        << nameOfState + state + "var o = {}; o.__defineGetter__(name, function () { return A; });\n"
                                 "with (o) { for (var k in {}) ; } return 'done';"
        << timedOut;
    QTest::newRow("honest: with and eval text")
        << "var o = {}, n = 0; for (var i = 0; i < 5000; i++) o['k' + i] = i;\n"
           "with ({x: 1}) { for (var k in o) n++; }\n"
           "eval('for (var k in o) n++;'); return n;"
        << "=10000";
}

void TestZuScript::loopStateCannotBeTakenOver()
{
    QFETCH(QString, source);
    QFETCH(QString, failure);
    // The honest use runs under a limit it never meets however busy the machine, and does less work
    // than the others' limit; the others end at theirs, having done little more work than it allows.
    const bool honest = failure.startsWith(QLatin1Char('='));
    const int limitMs = 500;
    const TimedRun run = runTimed(honest ? HonestWorkLimitMs : limitMs, source);
    QVERIFY2(run.cpuMs < (honest ? limitMs : limitMs + 1500),
             qPrintable(QStringLiteral("%1 ms of work, %2 ms on the clock").arg(run.cpuMs).arg(run.elapsedMs)));
    if (honest) {
        QCOMPARE(run.failure, QString());
        QCOMPARE(run.answer, failure.mid(1));
    } else if (failure.endsWith(QLatin1String("..."))) {
        QVERIFY2(run.failure.startsWith(failure.chopped(3)), qPrintable(run.failure));
    } else {
        QCOMPARE(run.failure, failure);
    }
}

void TestZuScript::forInKeepsItsPlaceInEveryStatement_data()
{
    // A rewritten for ... in stands wherever a statement may: as the branch of an if (with and
    // without an else of its own, which must stay the outer if's), in an else if chain, under a
    // label, as the body of every loop, of a with, a case, a block and a function, and around
    // another. o's key b is deleted during the first turn where a row says so; "s" records what
    // ran.
    QTest::addColumn<QString>("source");
    const QString start = QStringLiteral("var o = {a: 1, b: 2, c: 3}, p = {x: 1, y: 2}, s = '', m = 0;\n");
    QTest::newRow("then branch with an else, the condition false")
        << start + "if (false) for (var k in {a: 1}) ; else m++; return m;";
    QTest::newRow("then branch with an else, the condition true")
        << start + "if (true) for (var k in o) s += k; else m++; return s + m;";
    QTest::newRow("then branch with an else, keys deleted on the way")
        << start + "if (s === '') for (var k in o) { s += k; delete o.b; } else m++; return s + m;";
    QTest::newRow("a device script's branch")
        << "function run(ok, map) { var out = {}; if (ok) for (var k in map) out[k] = map[k]; else out.state = 'fault';\n"
           "  return JSON.stringify(out); }\n"
           "return run(true, {v1: 3, v2: 4}) + run(false, {v1: 3}) + run(true, {});";
    QTest::newRow("a then branch whose body is an if with its own else")
        << start + "if (m === 0) for (var k in o) if (k === 'b') s += '!'; else s += k; else s += 'outer'; return s;";
    QTest::newRow("a then branch whose body is an if without else")
        << start + "if (m === 1) for (var k in o) if (k === 'b') s += '!'; else s += k; return s + '|';";
    QTest::newRow("an else if chain")
        << start + "for (var i = 0; i < 4; i++) { if (i === 0) s += 'zero'; else if (i === 1) for (var k in o) s += k;\n"
                   "  else if (i === 2) for (var j in p) s += j; else s += 'last'; s += ';'; } return s;";
    QTest::newRow("in the else branch") << start + "if (m) s += 'then'; else for (var k in o) s += k; return s;";
    QTest::newRow("nested loops without braces under an if with an else")
        << start + "if (true) for (var k in o) for (var j in p) s += k + j; else s += 'else'; return s;";
    QTest::newRow("nested loops with braces, keys deleted in the inner one")
        << start + "for (var k in o) { for (var j in p) { s += k + j; delete p.y; } } return s;";
    QTest::newRow("labels, continue and break")
        << start + "outer: for (var k in o) inner: for (var j in p) { if (j === 'y') continue outer; if (k === 'c') break outer;\n"
                   "  s += k + j; } L: for (var q in o) if (q === 'b') break L; else s += q; return s;";
    QTest::newRow("a label on the body") << start + "for (var k in o) B: { if (k === 'b') break B; s += k; } return s;";
    QTest::newRow("the body of while, do while and for")
        << start + "var i = 0; while (i++ < 2) for (var k in p) s += k; do for (var k in p) s += k; while (false);\n"
                   "for (var n = 0; n < 2; n++) for (var k in p) s += n + k; return s;";
    QTest::newRow("the body of a for in without braces, with an else after it")
        << start + "if (true) for (var k in o) for (var j in p) if (j === 'x') s += k; else s += '-'; else s += 'else'; return s;";
    QTest::newRow("the body of with, a case, a block and a function")
        << start + "with ({z: '!'}) for (var k in p) s += k + z; switch (2) { case 1: s += 'no'; case 2: for (var k in p) s += k;\n"
                   "  default: for (var k in p) s += k.toUpperCase(); } { for (var k in p) s += k; }\n"
                   "(function () { for (var k in p) s += k; })(); return s;";
    QTest::newRow("in try, catch and finally")
        << start + "try { for (var k in p) s += k; throw '?'; } catch (e) { for (var k in p) s += e; } finally { for (var k in p) s += '.'; }\n"
                   "return s;";
    QTest::newRow("an empty body, and break in a then branch")
        << start + "if (true) for (var k in o); else m++; if (true) for (var k in o) break; else m++; return k + m;";
    QTest::newRow("completion values of an if around a for in")
        << "return [eval('if (true) for (var k in {a: 1, b: 2}) k; else \"else\"'),\n"
           "    eval('if (false) for (var k in {a: 1}) k; else \"else\"'), String(eval('if (true) for (var k in {}) k; else \"else\"'))].join();";
}

void TestZuScript::forInKeepsItsPlaceInEveryStatement()
{
    QFETCH(QString, source);
    runsAsInABareEngine(source);
}

void TestZuScript::guardedWorkEndsSoonAfterTheLimit_data()
{
    // Work the guards do once the run is stopped: it must end soon after, at most one step of
    // guarded work later. The run is stopped (its thread asked to end, which the guards check
    // as they check the limit) once it has used stopAtCpuMs of CPU time, and judged by the CPU
    // time it uses after that (runStoppedAt), so that a busy machine changes neither; rows with
    // no stop end before their limit, refused. expected: the starts of the failures taken, split
    // by "|". Without their bounds, the replaces grow their text without end, and the parses go
    // on until the native has made every value.
    QTest::addColumn<int>("limitMs");
    QTest::addColumn<int>("stopAtCpuMs");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected");
    const int noLimit = 60000;
    const QString stopped = QStringLiteral("执行脚本失败：线程正在结束");
    // 1 Mi a: each match's $` or $' is a text of up to 1 Mi characters.
    const QString text = QStringLiteral("var s = 'a'; for (var i = 0; i < 20; i++) s += s;\n");
    // The growth cap or the stop, whichever comes first, ends them.
    const QString grownOrStopped = QStringLiteral("执行脚本失败：RangeError: |") + stopped;
    QTest::newRow("a global replace with $`") << noLimit << 1000 << text + "return s.replace(/a/g, '[$`]').length;"
                                               << grownOrStopped;
    QTest::newRow("a global replace with $'") << noLimit << 1000 << text + "return s.replace(/a/g, \"[$']\").length;"
                                               << grownOrStopped;
    // Millions of numbers or short strings in less than 16 Mi characters, in one array, and
    // millions of objects with a reviver (the time the engine takes for the numbers and strings
    // depends much on the machine's state: 0.3 to 1.4 s here).
    const QString many = QStringLiteral(
        "function many(item, count) { var u = item; while (u.length < count * item.length) u += u;\n"
        "  return '[' + u.slice(0, count * item.length) + '0]'; }\n");
    QTest::newRow("JSON.parse of numbers") << noLimit << 200 << many + "return JSON.parse(many('0,', 8000000)).length;"
                                           << stopped;
    QTest::newRow("JSON.parse of strings")
        << noLimit << 200 << many + "return JSON.parse(many('\"ab\",', 3200000)).length;" << stopped;
    // One object of 1,120,000 names of four characters, "aaaa" to "rNNN", in 10,080,001 characters.
    QTest::newRow("JSON.parse of an object of many names")
        << noLimit << 200
        << "var chars = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN', pairs = [];\n"
           "for (var i = 0; i < 40; i++) for (var j = 0; j < 40; j++) pairs.push(chars.charAt(i) + chars.charAt(j));\n"
           "var text = '{';\n"
           "for (var p = 0; p < 700; p++) text += (p ? ',\"' : '\"') + pairs[p] + pairs.join('\":0,\"' + pairs[p]) + '\":0';\n"
           "return JSON.parse(text + '}').aaaa;"
        << stopped;
    QTest::newRow("JSON.parse of objects with a reviver")
        << noLimit << 200 << many + "return JSON.parse(many('{},', 5000000), function (k, v) { return v; }).length;"
        << stopped;
    // 299 replacements of 60,000 characters for one: the text would grow by 17.9 Mi characters.
    QTest::newRow("a global replace that grows the text by more than 16 Mi")
        << noLimit << 1000
        << "var lit = 'x'; while (lit.length < 60000) lit += lit; lit = lit.slice(0, 60000);\n"
           "var t = ''; for (var i = 0; i < 299; i++) t += lit + '-'; return t.replace(/-/g, lit).length;"
        << "执行脚本失败：RangeError: replace替换后的文本比原文多出超过16777216个字符";
    // The engine lists the keys of 512 Ki elements (0.5 to 1 s) before its loop starts; 300 ms
    // before the limit, the loop is refused instead.
    QTest::newRow("for in over a long array shortly before the limit")
        << 1000 << 0
        << "var t = Date.now(), a = []; for (var i = 0; i < 524288; i++) a.push(i); while (Date.now() - t < 700) ;\n"
           "var n = 0; for (var k in a) n++; return n;"
        << "执行脚本失败：RangeError: for ... in要列出的键约有524288个";
    // 4 Mi elements but none at the 64 places that split the array evenly: the engine would list
    // them for 5 s or more. More keys than any time left lets the engine list, so the limit only
    // has to leave a busy machine the time to make the array.
    QTest::newRow("for in over a long array with its elements away from even places")
        << 20000 << 0
        << "var a = []; for (var i = 0; i < 4194304; i++) a.push(i); for (var j = 0; j < 64; j++) delete a[j * 65536];\n"
           "var n = 0; for (var k in a) n++; return n;"
        << "执行脚本失败：RangeError: for ... in要列出的键约有";
}

void TestZuScript::guardedWorkEndsSoonAfterTheLimit()
{
    QFETCH(int, limitMs);
    QFETCH(int, stopAtCpuMs);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    const StoppedRun run = runStoppedAt(limitMs, stopAtCpuMs, source);
    // One step of guarded work, or the engine's own work on a text of 16 Mi characters that no
    // guard splits (a string made of many pieces made flat, once): at most about 0.5 s of CPU
    // here. The unguarded parses go on for 2 s of CPU or more.
    const qint64 maxCpuAfterStopMs = 1000;
    QVERIFY2(run.cpuAfterStopMs < maxCpuAfterStopMs,
             qPrintable(QStringLiteral("%1 ms of CPU after the stop: %2").arg(run.cpuAfterStopMs).arg(run.failure)));
    const QStringList failures = expected.split(QLatin1Char('|'));
    QVERIFY2(std::any_of(failures.begin(), failures.end(),
                         [&run](const QString &failure) { return run.failure.startsWith(failure); }),
             qPrintable(run.failure));
}

void TestZuScript::runsOwnNativesCalledByNameGainNothing_data()
{
    // The natives the run puts into a script's text can be called by a computed name from any
    // code of the script. Called so, the eval guard's arm once handed the engine's own eval to the
    // next read of eval in the caller's frame, and that eval ran raw text unchecked, so that a
    // loop in it ran until the process was killed (each row in the main text, eval text, a
    // Function body, through a with statement's getter and in a nested function); the accessor
    // native listed the indices of a 4 Mi character String object, unchecked, for about 16 s past
    // a limit of 2 s. The longest honest uses, beside them: a direct eval of a long loop in each
    // of those places, which sees its caller's variables and ends with its answer. Each row runs in
    // a child process of its own, so that a row that hangs or crashes fails alone. failure: the
    // run's failure, or "=" and its answer.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("failure");
    const QString timedOut = QStringLiteral("执行脚本失败：运行超过2000毫秒");
    const QString arm = QStringLiteral("''['$zu' + 'Arm']();");
    const QString spin = QStringLiteral("'while (true) {}'");
    QTest::newRow("arm by name in the main text") << arm + " var e = eval; e(" + spin + ");" << timedOut;
    QTest::newRow("arm by name, eval's call method") << arm + " eval.call(null, " + spin + ");" << timedOut;
    QTest::newRow("arm by name in eval text")
        << "eval(\"" + arm + " var e = eval; e(\" + JSON.stringify(" + spin + ") + \");\");" << timedOut;
    QTest::newRow("arm by name in a Function body")
        << "Function(\"" + arm + " var e = eval; e(\" + JSON.stringify(" + spin + ") + \");\")();" << timedOut;
    QTest::newRow("arm by name in a with statement's getter")
        << "var o = {}; o.__defineGetter__('eval', function () { " + arm + " return eval; });\n"
           "var e; with (o) { e = eval; } e(" + spin + ");"
        << timedOut;
    QTest::newRow("arm by name in a with statement")
        << "with ({s: ''}) { s['$zu' + 'Arm'](); var e = eval; } e(" + spin + ");" << timedOut;
    QTest::newRow("arm by name in a nested function")
        << "var e = (function () { " + arm + " return eval; })(); e(" + spin + ");" << timedOut;
    QTest::newRow("accessor native on a long String object")
        << "var s = 'x'; for (var i = 0; i < 22; i++) s += s;\n"
           "var o = new String(s); return ''['$zu' + 'Accessors'](o) === o;"
        << "=true";
    const QString loop = QStringLiteral("var t = x; for (var j = 0; j < 100000; j++) t += 1; t");
    QTest::newRow("honest: eval of a long loop in the main text") << "var x = 5; return eval('" + loop + "');"
                                                                  << "=100005";
    QTest::newRow("honest: eval of a long loop in eval text") << "var x = 5; return eval(\"eval('" + loop + "')\");"
                                                              << "=100005";
    QTest::newRow("honest: eval of a long loop in a Function body")
        << "return Function('x', \"return eval('" + loop + "');\")(5);" << "=100005";
    QTest::newRow("honest: eval of a long loop in a with statement")
        << "var x = 1; with ({x: 5}) { return eval('" + loop + "'); }" << "=100005";
    QTest::newRow("honest: eval of a long loop in a nested function")
        << "var x = 1; return (function (x) { return eval('" + loop + "'); })(5);" << "=100005";
    QTest::newRow("honest: eval of a long loop taken as a value")
        << "x = 5; var e = eval; return (function () { var x = 1; return e('" + loop + "'); })();" << "=100005";
    QTest::newRow("honest: a getter in a long object literal")
        << "var s = 'var o = {get g() { return 1; }'; for (var i = 0; i < 20000; i++) s += ', k' + i + ': ' + i;\n"
           "var o = eval(s + '}; o'); o.g = 2; return o.g + o.k19999;"
        << "=20000";
}

void TestZuScript::runsOwnNativesCalledByNameGainNothing()
{
    QFETCH(QString, source);
    QFETCH(QString, failure);
    const char *const inChild = "ZU_TEST_NATIVES_CHILD";
    if (!qEnvironmentVariableIsSet(inChild)) {
        const ZuTestChildOutcome child = RunTestFunctionInChild(
            QStringLiteral("runsOwnNativesCalledByNameGainNothing:") + QString::fromUtf8(QTest::currentDataTag()),
            {{QString::fromLatin1(inChild), QStringLiteral("1")}, {QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1")}},
            QString(), 20000);
        QVERIFY2(child.ran, qPrintable(QStringLiteral("the run took its process down or did not end: ") + child.output));
        QVERIFY2(child.passed, qPrintable(child.output));
        return;
    }
    // An honest use runs under a limit it never meets however busy the machine, and does less work
    // than the others' limit.
    const bool honest = failure.startsWith(QLatin1Char('='));
    const int limitMs = 2000;
    const TimedRun run = runTimed(honest ? HonestWorkLimitMs : limitMs, source);
    if (honest) {
        QCOMPARE(run.failure, QString());
        QCOMPARE(run.answer, failure.mid(1));
        QVERIFY2(run.cpuMs < limitMs, qPrintable(QStringLiteral("%1 ms of work").arg(run.cpuMs)));
    } else {
        QCOMPARE(run.failure, failure);
    }
}

void TestZuScript::directEvalSeesItsCallersScope_data()
{
    // A direct eval runs its text in the scope of the code that calls it, as in a bare engine:
    // the variables of the function (also made by the eval, also in a catch block, where the
    // engine puts them into the catch's scope), a with statement's object, the closure's
    // variables, this, arguments, functions it declares; an eval of eval text too; an error
    // thrown in it reaches the caller's catch; an eval in the run's own function without any
    // other scope.
    QTest::addColumn<QString>("source");
    QTest::newRow("locals and parameters")
        << "function f(a, b) { var x = 7; return eval('x * a + b + arguments.length'); } return f(2, 3);";
    QTest::newRow("a declaration becomes a local")
        << "function f() { eval('var y = 3; function g() { return y + 1; }'); return y + g(); } var r = f();\n"
           "return r + typeof y + typeof g;";
    QTest::newRow("an assignment reaches the local") << "function f() { var x = 1; eval('x = 9'); return x; } return f();";
    QTest::newRow("a with statement's object first")
        << "var o = {x: 'o'}; function f() { var x = 'local'; with (o) { return eval('x') + eval('y = 1, typeof y'); } }\n"
           "return f() + o.y + typeof y;";
    QTest::newRow("a declaration in a with statement")
        << "var o = {}; function f() { with (o) { eval('var w = 1'); } return w + Object.keys(o).length; } return f();";
    QTest::newRow("a catch block")
        << "function f() { var e = 1; try { throw 2; } catch (e) { eval('e = 3; var d = e'); } return [e, d].join(); } return f();";
    QTest::newRow("a closure's variables")
        << "function outer() { var z = 'closure'; return function () { return eval('z'); }; } return outer()();";
    QTest::newRow("this of a method") << "var o = {m: function () { return eval('this') === o; }}; return o.m();";
    QTest::newRow("this of a constructor") << "function F() { this.v = 1; return eval('this.v'); } return new F().v;";
    QTest::newRow("this of the run's function") << "var G = Function('return this')(); return eval('this === G');";
    QTest::newRow("eval within eval") << "function f() { var x = 2; return eval('eval(\"x + 1\")'); } return f();";
    QTest::newRow("recursion through eval") << "function f(n) { return n ? eval('f(n - 1) + 1') : 0; } return f(5);";
    QTest::newRow("the same text with a for ... in, again inside its own loop")
        << "function f() { var s = 'for (var k in {a: 1, b: 2}) { out += k; if (depth-- > 0) eval(s); }', out = '', depth = 2;\n"
           "  eval(s); eval(s); return out; } return f();";
    QTest::newRow("eval in a loop sees each turn")
        << "function f() { var r = []; for (var i = 0; i < 3; i++) r.push(eval('i')); return r.join(); } return f();";
    QTest::newRow("errors reach the caller's catch")
        << "try { eval('throw new TypeError(\"t\")'); } catch (e) { var a = e.name + e.message; }\n"
           "try { eval('a +'); } catch (e) { a += e.name; } return a;";
    QTest::newRow("the run's own function, no other scope") << "var x = 2; return eval('var s = x; s + 1') + typeof s;";
    QTest::newRow("a value is answered as it is") << "var o = {}; return eval(o) === o && eval() === undefined && eval(5) === 5;";
    // What eval texts run as is kept for a while: more texts than are kept, a text too long to be
    // kept, the same text again after others took its place.
    QTest::newRow("many texts, a long one, the first again")
        << "function f(a) { var n = 0; for (var i = 0; i < 200; i++) n += eval('a + ' + i);\n"
           "  var long = 'var t = a;'; for (var j = 0; j < 3000; j++) long += ' t += 1;'; n += eval(long + ' t');\n"
           "  return n + eval(long + ' t') + t + eval('a + 0'); } return f(3);";
}

void TestZuScript::directEvalSeesItsCallersScope()
{
    QFETCH(QString, source);
    runsAsInABareEngine(source);
}

QTEST_MAIN(TestZuScript)
#include "tst_zuscript.moc"
