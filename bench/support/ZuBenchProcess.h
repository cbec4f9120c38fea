#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zubench {

// What a child process of the benchmark left.
struct ChildRun
{
    bool ok = false;       // it ended normally with exit code 0
    QByteArray output;     // its standard output
    QString error;         // why it failed, with its standard error
};

// Runs this program again with args, waiting for its end (timeoutMs < 0: no limit). A contender
// run this way starts from a fresh process, so no contender inherits another's heap.
ChildRun RunSelf(const QStringList &args, int timeoutMs = -1);

// The instructions executed inside the functions whose demangled names match function (a
// callgrind pattern such as "*TimedRecords*") while this program runs with args under callgrind;
// -1 with error set when valgrind is missing or the run fails.
qint64 CallgrindInstructions(const QStringList &args, const QString &function, QString *error);

// One run of this program counted under callgrind: its arguments and the functions counted.
struct CountedRun
{
    const char *name;
    QStringList args;
    QString functions;
};

// Counts both runs under callgrind and prints on standard output "instructions (callgrind, what):
// <name> N, <name> M, ratio N/M", the second run being the reference, or why they were not
// counted.
void PrintInstructions(const char *what, const CountedRun &run, const CountedRun &reference);

// "key=value" words of a line, as the children of the benchmarks print them.
QString Word(const QByteArray &line, const char *key);

} // namespace zubench
