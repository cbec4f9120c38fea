/*
 * Reduces the measured values of a benchmark to minimum, median and maximum and prints them as
 * table rows or per-round ratios. It also reads the machine's load and the CPU time spent, through
 * the Linux proc file and the POSIX clocks. Without values the three figures are 0.0, so printing
 * needs no check for an empty set.
 */
#include "ZuBenchSamples.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace zubench {

double Samples::min() const
{
    return m_values.isEmpty() ? 0.0 : *std::min_element(m_values.cbegin(), m_values.cend());
}

double Samples::max() const
{
    return m_values.isEmpty() ? 0.0 : *std::max_element(m_values.cbegin(), m_values.cend());
}

double Samples::median() const
{
    if (m_values.isEmpty())
        return 0.0;
    // Sorts a copy: values() must keep the order of the rounds, which PrintRounds prints.
    QVector<double> sorted = m_values;
    std::sort(sorted.begin(), sorted.end());
    const int n = sorted.size();
    // An odd count takes the middle value. For 1, 2, 4, 9 the middle pair is at indexes 1 and 2,
    // which gives (2 + 4) / 2 = 3.
    return n % 2 ? sorted.at(n / 2) : (sorted.at(n / 2 - 1) + sorted.at(n / 2)) / 2;
}

QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    const QList<QByteArray> parts = file.readAll().split(' ');
    // The file holds more fields after the three averages; those are dropped.
    return parts.size() >= 3 ? QString::fromLatin1(parts.at(0) + ' ' + parts.at(1) + ' ' + parts.at(2))
                             : QStringLiteral("unknown");
}

namespace {

double CpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

double ThreadCpuSeconds()
{
    return CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

double ProcessCpuSeconds()
{
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

QString MinMedianMax(const Samples &samples, const char *format)
{
    return QString::asprintf(format, samples.min()) + QLatin1Char(' ') + QString::asprintf(format, samples.median())
        + QLatin1Char(' ') + QString::asprintf(format, samples.max());
}

void PrintRow(const char *label, int labelWidth, const Samples &samples, const char *format, double reference)
{
    std::printf("  %-*s %s", labelWidth, label, qPrintable(MinMedianMax(samples, format)));
    // The test also keeps a zero reference out of the division.
    if (reference > 0)
        std::printf("  %6.2f", samples.median() / reference);
    std::printf("\n");
}

void PrintRounds(const char *label, const Samples &ratios, bool higherIsBetter)
{
    std::printf("%s:", label);
    for (const double ratio : ratios.values())
        std::printf(" %.2f", ratio);
    std::printf("   %s %.2f\n", higherIsBetter ? "lowest" : "worst", higherIsBetter ? ratios.min() : ratios.max());
}

} // namespace zubench
