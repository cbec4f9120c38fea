#pragma once

#include <QMap>
#include <QString>

namespace zutest {

// Some cases cannot run in the test program's own process: what an unprivileged user meets
// (read-only files) cannot happen as root, who may write anything, and a case that needs another
// windowing platform cannot switch the one the program started with. Such a case runs its test
// function again in a child process of the same program, with its own environment, and checks
// the child's outcome.
struct ZuTestChildOutcome
{
    // The child ran its test function to the end (it was not refused, nor did it crash).
    bool ran = false;
    bool passed = false;
    // Why the child did not run, or what it wrote (standard output and error).
    QString output;
};

// Runs the test function of this program in a child process with the given extra environment
// and working folder (empty: the current one), waiting up to timeoutMs.
ZuTestChildOutcome RunTestFunctionInChild(const QString &function, const QMap<QString, QString> &environment,
                                          const QString &workingFolder = QString(), int timeoutMs = 60000);

// Runs the test function in a child that gives up root before it starts (see GiveUpRootIfAsked),
// in a fresh folder any user may write to, which is also its folder for temporary files.
ZuTestChildOutcome RunTestFunctionWithoutRoot(const QString &function, int timeoutMs = 60000);

// Called first thing in main by a test program that uses RunTestFunctionWithoutRoot: in such a
// child it becomes the user "nobody"; when the system refuses, the child ends at once with an
// exit code that RunTestFunctionInChild reports as "did not run".
void GiveUpRootIfAsked();

} // namespace zutest
