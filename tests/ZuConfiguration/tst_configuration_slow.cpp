// The long cases of channels and the clock (label "slow"): a device that stays silent for ten
// seconds, a serial line whose socat is killed and started again, and the clock's period over
// fifty cycles on a machine kept busy.
#include "ZuATask.h"
#include "ZuMemoryLineChannel.h"
#include "ZuPassNotingSite.h"
#include "ZuSerialTestSite.h"
#include "ZuTestLogCapture.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

using namespace zuconfiguration;
using namespace zutest;

namespace {

// One thread per core spinning until the object goes.
class BusyCores
{
public:
    BusyCores()
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            m_threads.emplace_back(QThread::create([this] {
                volatile quint64 spins = 0;
                while (!m_stop)
                    ++spins;
            }));
            m_threads.back()->start();
        }
    }
    ~BusyCores()
    {
        m_stop = true;
        for (const auto &thread : m_threads)
            thread->wait();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::unique_ptr<QThread>> m_threads;
};

} // namespace

class TestConfigurationSlow : public QObject
{
    Q_OBJECT

private slots:
    void silentDeviceKeepsOneTaskPerIO();
    void lineKilledAndRestarted();
    void clockKeepsItsPeriodOnABusyMachine();
};

void TestConfigurationSlow::silentDeviceKeepsOneTaskPerIO()
{
    ZuTestLogCapture log;
    ZuWorkSite site;
    site.SetCycle(100);
    QSharedPointer<ZuMemoryLineChannel> channel(new ZuMemoryLineChannel);
    site.AddChannel(channel);
    QSharedPointer<ZuDevice> device(new ZuDevice);
    device->SetChannelId(channel->GetIdentify());
    device->SetTimeout(2000);
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b")}) {
        QSharedPointer<ZuClockReadPropertyIO> io(new ZuClockReadPropertyIO);
        io->SetIdentify(name);
        device->AddIO(io);
    }
    site.AddDevice(device);

    QVERIFY(site.StartClock());
    QElapsedTimer timer;
    timer.start();
    int most = 0;
    while (timer.elapsed() < 10000) {
        QHash<QString, int> waiting;
        for (int level : {0, 1}) {
            for (const QSharedPointer<ZuITask> &task : channel->GetTasks(level))
                most = qMax(most, ++waiting[task.dynamicCast<ZuATask>()->GetIOId().ToString()]);
        }
        QTest::qWait(20);
    }
    QVERIFY(site.EndClock());
    QCOMPARE(most, 1);
    // The reads went on one after the other, each waiting its 2 s.
    const int reads = channel->Calls().size();
    QVERIFY2(reads >= 4 && reads <= 6, qPrintable(QString::number(reads)));
    QCOMPARE(log.messages(zulog::KindError).size(), 2); // one time-out per IO, logged once
}

void TestConfigurationSlow::lineKilledAndRestarted()
{
    if (!ZuSocatPair::Available())
        QSKIP("socat is not installed");
    ZuTestLogCapture log;
    QTemporaryDir dir;
    ZuSerialLine line(dir.filePath(QStringLiteral("line")));
    QVERIFY(line.Open());
    AnswerWith(line.device, 1, 11);

    ZuWorkSite site;
    site.SetCycle(100);
    AddSerialDevice(site, MakeComChannel(1, line.Port()), 1, 300);
    QVERIFY(site.StartClock());
    const ZuIdentify value(QStringLiteral(".COM1.value"));
    QTRY_COMPARE(site.FindProperty(value)->GetValueString(), QStringLiteral("11"));
    QCOMPARE(log.messages(zulog::KindError), QList<QString>());

    // The line goes: logged, and the set-up that fails again each second is logged once.
    line.pair.Kill();
    QTRY_VERIFY(!log.messages(zulog::KindError).isEmpty());
    QTest::qWait(2500);
    const QList<QString> errors = log.messages(zulog::KindError);
    QVERIFY2(errors.size() <= 3, qPrintable(QStringList(errors).join(QLatin1Char('\n'))));
    QCOMPARE(QSet<QString>(errors.begin(), errors.end()).size(), errors.size());
    QVERIFY(errors.contains(QStringLiteral("信道（.COM1）执行失败（串口）：打开串口失败！错误码：1")));

    // The same line comes back: values flow again into the same work site.
    AnswerWith(line.device, 1, 22);
    QVERIFY(line.pair.Start());
    QTRY_COMPARE_WITH_TIMEOUT(site.FindProperty(value)->GetValueString(), QStringLiteral("22"), 10000);
    QVERIFY(site.EndClock());
}

void TestConfigurationSlow::clockKeepsItsPeriodOnABusyMachine()
{
    // Every core busy: pauses oversleep and wake-ups come late, but the mean period over fifty
    // cycles stays at the cycle (a late start only shortens the pause after it).
    BusyCores busy;
    ZuPassNotingSite site;
    site.SetCycle(100);
    QVERIFY(site.StartClock());
    QTRY_VERIFY_WITH_TIMEOUT(site.Starts().size() >= 51, 60000);
    QVERIFY(site.EndClock());
    const QVector<qint64> starts = site.Starts();
    const double meanMs = (starts.at(50) - starts.at(0)) / 50.0 / 1e6;
    QVERIFY2(qAbs(meanMs - 100.0) <= 2.0, qPrintable(QString::number(meanMs, 'f', 2)));
}

QTEST_GUILESS_MAIN(TestConfigurationSlow)
#include "tst_configuration_slow.moc"
