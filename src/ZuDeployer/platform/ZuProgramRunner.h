#pragma once

#include "zudeployer_global.h"

#include <QString>
#include <QStringList>

namespace zudeployer {

// Runs programs for the commands, never through a shell: what a command line says is split into
// a program and its arguments (words separated by spaces, double quotes grouping, as
// QProcess::splitCommand does), and the program runs in the given folder with the caller's
// output channels and an empty input. Exit codes are logged, never judged.
class ZUDEPLOYER_EXPORT ZuProgramRunner
{
public:
    enum Outcome {
        Finished,      // the program ran and ended by itself, whatever its exit code
        FailedToStart, // no program, or it could not be started
        Crashed        // it ended through a signal
    };

    // Runs the line and waits for the program's end.
    static Outcome RunCommandLine(const QString &line, const QString &folder);
    static Outcome Run(const QString &program, const QStringList &arguments, const QString &folder);
    // Starts the program without waiting and without keeping it as a child; true when it started.
    static bool StartDetached(const QString &program, const QStringList &arguments, const QString &folder);
};

} // namespace zudeployer
