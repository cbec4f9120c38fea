/*
 * Finds the processes that run one program file by scanning /proc, and ends them with signals. The
 * constructor fixes the canonical path and whether the file is a script, and each search compares
 * processes with these two values. Close searches, sends SIGTERM and waits, then sends SIGKILL to
 * what is left and waits again. No process list is kept between calls, so a copy that starts
 * during the wait is found too.
 */
#include "ZuRunningProgramCloser.h"

#include "ZuLog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace zudeployer {

namespace {

const QString DeletedSuffix = QStringLiteral(" (deleted)");

// The target of a link of /proc, as the kernel gives it (no resolution, no cleaning).
QString ReadProcLink(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(encoded.constData(), target.data(), size_t(target.size()));
    // readlink adds no terminating zero and cuts a long target without an error, so a completely
    // filled buffer counts as failure: 4096 bytes may be only part of the path.
    if (length <= 0 || length >= target.size())
        return QString();
    target.truncate(int(length));
    return QFile::decodeName(target);
}

// The path a process names, made absolute against its folder and resolved as far as it exists.
QString CanonicalOf(const QString &path, const QString &folder)
{
    const QFileInfo info(QDir(folder).absoluteFilePath(path));
    if (info.exists())
        return info.canonicalFilePath();
    // A missing file has no canonical path, so its folder is resolved and the name appended. When
    // the folder is missing too, the path is only made absolute and cleaned.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return parent.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : parent + QLatin1Char('/') + info.fileName();
}

bool IsScript(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(2) == "#!";
}

QList<qint64> AllProcesses()
{
    QList<qint64> pids;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        // Folders of /proc whose names are not numbers, such as sys, are no processes.
        if (ok && pid > 0)
            pids.append(pid);
    }
    return pids;
}

void Signal(const QList<qint64> &pids, int signal)
{
    for (const qint64 pid : pids)
        ::kill(pid_t(pid), signal);
}

} // namespace

ZuRunningProgramCloser::ZuRunningProgramCloser(const QString &programPath)
    : m_canonical(CanonicalOf(programPath, QDir::currentPath()))
    , m_isScript(IsScript(programPath))
{
}

QList<qint64> ZuRunningProgramCloser::FindProcesses() const
{
    const qint64 self = ::getpid();
    QList<qint64> found;
    const QList<qint64> pids = AllProcesses();
    for (const qint64 pid : pids) {
        if (pid != self && RunsFile(pid))
            found.append(pid);
    }
    return found;
}

bool ZuRunningProgramCloser::Close(int graceMs) const
{
    const QList<qint64> running = FindProcesses();
    if (running.isEmpty())
        return true;
    Signal(running, SIGTERM);
    QList<qint64> left = WaitGone(graceMs);
    if (!left.isEmpty()) {
        ZU_LOG(zulog::KindInfo, "%d copies of %s did not end when asked; killing them", left.size(),
               qUtf8Printable(m_canonical));
        Signal(left, SIGKILL);
        // The grace period starts afresh after SIGKILL, so with the default of 2000 ms Close can
        // wait about 4000 ms in all.
        left = WaitGone(graceMs);
    }
    if (!left.isEmpty()) {
        ZU_LOG(zulog::KindError, "%d copies of %s are still running", left.size(), qUtf8Printable(m_canonical));
        return false;
    }
    ZU_LOG(zulog::KindInfo, "closed %d copies of %s", running.size(), qUtf8Printable(m_canonical));
    return true;
}

QList<qint64> ZuRunningProgramCloser::WaitGone(int ms) const
{
    const QDeadlineTimer deadline(ms);
    // Searching once before the loop gives a true answer even when ms is 0.
    QList<qint64> left = FindProcesses();
    while (!left.isEmpty() && !deadline.hasExpired()) {
        QThread::msleep(20);
        left = FindProcesses();
    }
    return left;
}

bool ZuRunningProgramCloser::RunsFile(qint64 pid) const
{
    const QString exe = ReadProcLink(QStringLiteral("/proc/%1/exe").arg(pid));
    // For a script this link names the interpreter, so the comparison fails and the command line
    // decides below.
    if (!exe.isEmpty() && (exe == m_canonical || exe == m_canonical + DeletedSuffix))
        return true;
    return m_isScript && RunsScript(pid);
}

// A script runs as "<interpreter> [options] <script path> [arguments]"; the path may be relative
// to the process's own folder.
bool ZuRunningProgramCloser::RunsScript(qint64 pid) const
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> words = cmdline.readAll().split('\0');
    // Word 0 is the interpreter. For python3 -u run.py x the loop skips -u and compares run.py; x
    // is not looked at.
    for (int i = 1; i < words.size(); ++i) {
        if (words.at(i).startsWith('-'))
            continue;
        // The command line ends in a zero byte, so split leaves an empty last word; reaching it
        // means that no script path was found.
        if (words.at(i).isEmpty())
            return false;
        const QString folder = ReadProcLink(QStringLiteral("/proc/%1/cwd").arg(pid));
        return !folder.isEmpty() && CanonicalOf(QFile::decodeName(words.at(i)), folder) == m_canonical;
    }
    return false;
}

} // namespace zudeployer
