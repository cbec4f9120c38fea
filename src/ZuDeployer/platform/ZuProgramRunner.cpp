/*
 * Starts external programs through QProcess, either waiting for their end or leaving them
 * detached. RunCommandLine splits its line and passes the parts to Run. The outcome tells only how
 * the process ended, so a nonzero exit code still gives Finished.
 */
#include "ZuProgramRunner.h"

#include "ZuLog.h"

#include <QProcess>

namespace zudeployer {

ZuProgramRunner::Outcome ZuProgramRunner::RunCommandLine(const QString &line, const QString &folder)
{
    QStringList words = QProcess::splitCommand(line);
    if (words.isEmpty()) {
        ZU_LOG(zulog::KindError, "the command line \"%s\" names no program", qUtf8Printable(line));
        return FailedToStart;
    }
    // takeFirst also removes the program from words, so the line cp "a b" c runs cp with the two
    // arguments a b and c.
    const QString program = words.takeFirst();
    return Run(program, words, folder);
}

ZuProgramRunner::Outcome ZuProgramRunner::Run(const QString &program, const QStringList &arguments,
                                              const QString &folder)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForStarted(-1)) {
        ZU_LOG(zulog::KindError, "%s could not be started: %s", qUtf8Printable(program),
               qUtf8Printable(process.errorString()));
        return FailedToStart;
    }
    // The program reads an empty input rather than waiting for one that never comes.
    process.closeWriteChannel();
    // There is no time limit, so a program that never ends blocks the caller here.
    process.waitForFinished(-1);
    // Tested before the exit code is used, since that code means nothing after a crash.
    if (process.exitStatus() == QProcess::CrashExit) {
        ZU_LOG(zulog::KindError, "%s ended abnormally: %s", qUtf8Printable(program),
               qUtf8Printable(process.errorString()));
        return Crashed;
    }
    ZU_LOG(zulog::KindInfo, "%s ended with exit code %d", qUtf8Printable(program), process.exitCode());
    return Finished;
}

bool ZuProgramRunner::StartDetached(const QString &program, const QStringList &arguments, const QString &folder)
{
    if (QProcess::startDetached(program, arguments, folder))
        return true;
    ZU_LOG(zulog::KindError, "%s could not be started", qUtf8Printable(program));
    return false;
}

} // namespace zudeployer
