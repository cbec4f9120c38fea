/*
 * Runs one test function in a fresh process of this same test program and judges it by its exit
 * code and output. RunTestFunctionWithoutRoot adds a folder open to all users and a variable
 * asking the child to drop root. The variable works only if the child calls GiveUpRootIfAsked
 * before its tests.
 */
#include "ZuTestChild.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <grp.h>
#include <unistd.h>

namespace zutest {

namespace {

// The exit code of a child that could not set itself up (the test was not run).
constexpr int CannotRun = 77;
const char *const GiveUpRootVariable = "ZU_TEST_GIVE_UP_ROOT";
// The ids of the user and group "nobody" on Debian.
constexpr uid_t NobodyUser = 65534;
constexpr gid_t NobodyGroup = 65534;

} // namespace

// The given variables are laid over the parent's environment. ran stays false after a timeout, a
// crash or a failed set-up, so only a finished test can count as passed.
ZuTestChildOutcome RunTestFunctionInChild(const QString &function, const QMap<QString, QString> &environment,
                                          const QString &workingFolder, int timeoutMs)
{
    ZuTestChildOutcome outcome;
    QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        childEnvironment.insert(it.key(), it.value());
    QProcess child;
    child.setProcessEnvironment(childEnvironment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty())
        child.setWorkingDirectory(workingFolder);
    child.start(QCoreApplication::applicationFilePath(), {function});
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished(5000);
        outcome.output = QStringLiteral("the child did not end within %1 ms:\n").arg(timeoutMs)
            + QString::fromLocal8Bit(child.readAll());
        return outcome;
    }
    outcome.output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() != QProcess::NormalExit)
        return outcome;
    if (child.exitCode() == CannotRun) {
        outcome.output.prepend(QStringLiteral("the child could not set itself up: "));
        return outcome;
    }
    outcome.ran = true;
    // Exit code 0 is not enough, since a skipped test also ends with it. The leading comma keeps
    // "10 failed" from matching "0 failed".
    outcome.passed = child.exitCode() == 0 && outcome.output.contains(QStringLiteral("PASS   : "))
        && outcome.output.contains(QStringLiteral(", 0 failed, 0 skipped"));
    return outcome;
}

ZuTestChildOutcome RunTestFunctionWithoutRoot(const QString &function, int timeoutMs)
{
    QTemporaryDir folder;
    // A temporary folder is private to its owner, here possibly root, while the child must write
    // in it as another user.
    if (!folder.isValid()
        || !QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                                     | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther)) {
        ZuTestChildOutcome outcome;
        outcome.output = QStringLiteral("no folder for the child");
        return outcome;
    }
    return RunTestFunctionInChild(function,
                                  {{QString::fromLatin1(GiveUpRootVariable), QStringLiteral("1")},
                                   {QStringLiteral("TMPDIR"), folder.path()},
                                   {QStringLiteral("HOME"), folder.path()}},
                                  folder.path(), timeoutMs);
}

void GiveUpRootIfAsked()
{
    if (qEnvironmentVariableIsEmpty(GiveUpRootVariable))
        return;
    // Without root there is nothing to give up, and the test runs as the current user.
    if (geteuid() != 0)
        return;
    // The groups go first: once setuid has given up root, the process may no longer change them.
    // _Exit leaves at once, without running exit handlers or static destructors.
    if (setgroups(0, nullptr) != 0 || setgid(NobodyGroup) != 0 || setuid(NobodyUser) != 0 || geteuid() == 0)
        std::_Exit(CannotRun);
}

} // namespace zutest
