#pragma once

#include <QString>
#include <QVector>

namespace zubench {

// The values one contender gave over the rounds of a table.
class Samples
{
public:
    void add(double value) { m_values.append(value); }
    int count() const { return m_values.size(); }
    bool isEmpty() const { return m_values.isEmpty(); }
    const QVector<double> &values() const { return m_values; }

    double min() const;
    double max() const;
    double median() const;

private:
    QVector<double> m_values;
};

// The system's load average over 1, 5 and 15 minutes, as /proc/loadavg gives it.
QString LoadAverage();

// CPU time in seconds used so far by the calling thread, and by the whole process.
double ThreadCpuSeconds();
double ProcessCpuSeconds();

// "min median max" of samples, each formatted with format (printf style, one double).
QString MinMedianMax(const Samples &samples, const char *format);

// One row of a table on standard output: "  label  min median max" and, when reference is above
// 0, the ratio of the median to it.
void PrintRow(const char *label, int labelWidth, const Samples &samples, const char *format, double reference);

// "label: r1 r2 …   worst w" on standard output: the ratio of each round; the worst is the
// largest, or the smallest when higher is better.
void PrintRounds(const char *label, const Samples &ratios, bool higherIsBetter = false);

} // namespace zubench
