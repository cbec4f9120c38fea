// The work clock's period at 100 ms on a machine with one busy process per core, over 100 cycles.
//
//   work clock - a ZuWorkSite's clock thread (no devices), the start of each pass noted;
//   deadline   - a plain thread sleeping to each planned start on the monotonic clock
//                (clock_nanosleep with an absolute time): the best a sleeping thread can do;
//   slices     - a plain thread that waits cycle - pass time in nominal 10 ms sleeps and takes
//                its next start after the sleep: the clock as it was before it slept to a
//                deadline, for comparison.
// Each figure: the mean period over 100 cycles (min / median / max of the rounds), and the
// longest single period seen. The busy processes are this program run again with "--busy",
// one per core; they end with it.
//
// Run: bench_workclock [rounds]  (3 rounds by default: about 90 s)
#include "ZuPassNotingSite.h"
#include "configuration_rounds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace zutest;

namespace {

constexpr int kCycleMs = 100;
constexpr int kCycles = 100;

struct Period
{
    double meanMs = 0;
    double longestMs = 0;
};

Period periodOf(const QVector<qint64> &starts)
{
    Period period;
    if (starts.size() <= kCycles)
        return period;
    period.meanMs = (starts.at(kCycles) - starts.at(0)) / 1e6 / kCycles;
    for (int i = 1; i <= kCycles; ++i)
        period.longestMs = qMax(period.longestMs, (starts.at(i) - starts.at(i - 1)) / 1e6);
    return period;
}

Period workClock()
{
    ZuPassNotingSite site;
    site.SetCycle(kCycleMs);
    site.StartClock();
    while (site.Starts().size() <= kCycles)
        QThread::msleep(20);
    site.EndClock();
    return periodOf(site.Starts());
}

// Runs pass kCycles + 1 times on a thread of its own, each start noted; wait sleeps between passes.
Period plainLoop(const std::function<void(const QElapsedTimer &clock, qint64 &mark)> &wait)
{
    QVector<qint64> starts;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        QElapsedTimer clock;
        clock.start();
        qint64 mark = clock.nsecsElapsed();
        for (int i = 0; i <= kCycles; ++i) {
            starts.append(clock.nsecsElapsed());
            wait(clock, mark);
        }
    }));
    thread->start();
    thread->wait();
    return periodOf(starts);
}

Period deadline()
{
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    return plainLoop([&next](const QElapsedTimer &, qint64 &) {
        next.tv_nsec += kCycleMs * 1000000L;
        while (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
        }
    });
}

Period slices()
{
    return plainLoop([](const QElapsedTimer &clock, qint64 &mark) {
        for (long remaining = kCycleMs - (clock.nsecsElapsed() - mark) / 1000000; remaining > 0; remaining -= 10)
            QThread::msleep(remaining < 10 ? remaining : 10);
        mark = clock.nsecsElapsed();
    });
}

// One busy child per core, running until this process ends.
class BusyCores
{
public:
    explicit BusyCores(const QString &program)
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            m_children.emplace_back(new QProcess);
            m_children.back()->start(program, {QStringLiteral("--busy"), QString::number(getpid())});
        }
        for (const auto &child : m_children)
            child->waitForStarted();
    }
    ~BusyCores()
    {
        for (const auto &child : m_children) {
            child->kill();
            child->waitForFinished();
        }
    }
    int Count() const { return int(m_children.size()); }

private:
    std::vector<std::unique_ptr<QProcess>> m_children;
};

// The busy child: spins until its parent is gone.
int spin(pid_t parent)
{
    for (volatile quint64 spins = 0;; ++spins) {
        if ((spins & 0xFFFFFF) == 0 && getppid() != parent)
            return 0;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--busy")
        return spin(pid_t(QByteArray(argv[2]).toLongLong()));

    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 3;
    const BusyCores busy(QCoreApplication::applicationFilePath());

    out << "period at " << kCycleMs << " ms over " << kCycles << " cycles, " << busy.Count()
        << " busy processes (mean: min / median / max of " << rounds << " rounds; longest single period)\n";
    out.flush();
    const QVector<std::function<Period()>> contenders = {workClock, deadline, slices};
    const char *const names[] = {"work clock", "deadline", "slices"};
    QVector<QVector<double>> means(contenders.size());
    QVector<double> longest(contenders.size(), 0);
    for (int round = 0; round < rounds; ++round) {
        out << "round " << round + 1 << ":";
        for (int c = 0; c < contenders.size(); ++c) {
            const Period period = contenders.at(c)();
            means[c].append(period.meanMs);
            longest[c] = qMax(longest.at(c), period.longestMs);
            out << " " << names[c] << " " << QString::number(period.meanMs, 'f', 2);
        }
        out << " | " << zubench::LoadAverage() << "\n";
        out.flush();
    }
    out << "contender | mean period ms | longest ms | load\n";
    for (int c = 0; c < contenders.size(); ++c) {
        out << names[c] << " | " << zubench::Format(zubench::StatsOf(means.at(c)), 2) << " | "
            << QString::number(longest.at(c), 'f', 1) << " | " << zubench::LoadAverage() << "\n";
    }
    return 0;
}
