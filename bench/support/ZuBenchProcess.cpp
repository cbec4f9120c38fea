/*
 * Runs the current executable again as a child process and turns what the child leaves into
 * results for a benchmark. One path runs it plainly and hands back its standard output, from which
 * Word picks single values. The other runs it under valgrind's callgrind and reads an instruction
 * count from the profile; PrintInstructions takes that path twice and prints the ratio. The calls
 * block until the child has ended, and failures come back as error text.
 */
#include "ZuBenchProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace zubench {

ChildRun RunSelf(const QStringList &args, int timeoutMs)
{
    ChildRun run;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), args);
    // False on a timeout, and also when the child could not be started; errorString() tells which.
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        // Waits again after the kill, so that the QProcess is not destroyed while its child still
        // runs.
        child.waitForFinished();
        run.error = QStringLiteral("the child did not end: ") + child.errorString();
        return run;
    }
    run.output = child.readAllStandardOutput();
    // The exit code has a meaning only after a normal exit, so a crash is ruled out first.
    run.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!run.ok)
        run.error = QStringLiteral("the child failed (exit code %1): %2")
                        .arg(QString::number(child.exitCode()), QString::fromLocal8Bit(child.readAllStandardError()));
    return run;
}

qint64 CallgrindInstructions(const QStringList &args, const QString &function, QString *error)
{
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (valgrind.isEmpty()) {
        *error = QStringLiteral("valgrind is not installed");
        return -1;
    }
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("callgrind.out"));
    QProcess child;
    // Collection starts switched off and is toggled on entering and leaving the matched function,
    // so start-up code outside it is not counted. args come after the program's path and therefore
    // reach the program, not valgrind.
    child.start(valgrind, QStringList{QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=") + out,
                                      QStringLiteral("--collect-atstart=no"),
                                      QStringLiteral("--toggle-collect=") + function,
                                      QCoreApplication::applicationFilePath()}
                              + args);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        *error = QStringLiteral("the run under callgrind failed: ")
            + QString::fromLocal8Bit(child.readAllStandardError().right(2000));
        return -1;
    }
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("callgrind wrote no profile");
        return -1;
    }
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // The first matching line decides, and only its first number is used: "summary: 5400 12"
        // gives 5400.
        if (line.startsWith("totals:") || line.startsWith("summary:"))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
    }
    *error = QStringLiteral("the profile holds no totals");
    return -1;
}

void PrintInstructions(const char *what, const CountedRun &run, const CountedRun &reference)
{
    // Shows the rows printed so far before the slow runs begin.
    std::fflush(stdout);
    QString error;
    const qint64 counted = CallgrindInstructions(run.args, run.functions, &error);
    // Skipped after a failed first run, so error still holds the first failure.
    const qint64 base = counted < 0 ? -1 : CallgrindInstructions(reference.args, reference.functions, &error);
    if (counted < 0 || base < 0)
        std::printf("instructions (callgrind): not counted, %s\n", qPrintable(error));
    else
        std::printf("instructions (callgrind, %s): %s %lld, %s %lld, ratio %.2f\n", what, run.name, counted,
                    reference.name, base, double(counted) / double(base));
}

QString Word(const QByteArray &line, const char *key)
{
    const QByteArray prefix = QByteArray(key) + '=';
    // With key "mb", the line "ms=12  mb=3" gives "3"; a key that is absent gives an empty string.
    for (const QByteArray &word : line.simplified().split(' ')) {
        if (word.startsWith(prefix))
            return QString::fromUtf8(word.mid(prefix.size()));
    }
    return QString();
}

} // namespace zubench
