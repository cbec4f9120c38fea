#pragma once

// Timing helpers of the configuration benchmarks (bench_configuration, bench_channel,
// bench_workclock): every contender of a table is run the same way, in turn, for several rounds,
// and shown as min / median / max beside the machine's load average at that moment.

#include <QFile>
#include <QString>
#include <QVector>

#include <algorithm>
#include <functional>

namespace zubench {

// "load 1.23 2.34 3.45": the load averages over 1, 5 and 15 minutes.
inline QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("load ?");
    const QList<QByteArray> parts = file.readAll().split(' ');
    return parts.size() >= 3 ? QStringLiteral("load %1 %2 %3").arg(QString::fromLatin1(parts.at(0)),
                                                                  QString::fromLatin1(parts.at(1)),
                                                                  QString::fromLatin1(parts.at(2)))
                             : QStringLiteral("load ?");
}

struct Stats
{
    double min = 0;
    double median = 0;
    double max = 0;
};

inline Stats StatsOf(QVector<double> values)
{
    Stats stats;
    if (values.isEmpty())
        return stats;
    std::sort(values.begin(), values.end());
    stats.min = values.first();
    stats.max = values.last();
    const int n = values.size();
    stats.median = n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
    return stats;
}

// Runs each contender once per round, in turn, for the given number of rounds; figures[c] holds
// contender c's figure of each round.
inline QVector<QVector<double>> Interleave(int rounds, const QVector<std::function<double()>> &contenders)
{
    QVector<QVector<double>> figures(contenders.size());
    for (int round = 0; round < rounds; ++round) {
        for (int c = 0; c < contenders.size(); ++c)
            figures[c].append(contenders.at(c)());
    }
    return figures;
}

// "min / median / max" with the given number of decimals.
inline QString Format(const Stats &stats, int decimals = 0)
{
    return QStringLiteral("%1 / %2 / %3")
        .arg(QString::number(stats.min, 'f', decimals), QString::number(stats.median, 'f', decimals),
             QString::number(stats.max, 'f', decimals));
}

} // namespace zubench
