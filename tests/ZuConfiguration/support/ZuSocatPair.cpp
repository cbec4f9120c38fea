/*
 * Runs socat as a child process that joins two pseudo terminals, and uses the file system to learn
 * when they are ready: Start polls until both links exist. Start first ends an earlier process and
 * clears its links, so it can be called again after Kill. The paths are derived from the folder
 * alone and are known before socat runs.
 */
#include "ZuSocatPair.h"

#include "ZuTestProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zutest {

bool RunBeforeOrdinaryThreads(qint64 pid)
{
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    // Both calls give 0 on success, but the pthread one reaches just the calling thread, while the
    // other takes a process id.
    if (pid == 0)
        return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    return sched_setscheduler(pid_t(pid), SCHED_FIFO, &param) == 0;
}

ZuSocatPair::ZuSocatPair(const QString &folder)
    : m_folder(folder)
{
}

ZuSocatPair::~ZuSocatPair()
{
    EndProcess(m_socat);
}

bool ZuSocatPair::Available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty();
}

bool ZuSocatPair::Start()
{
    EndProcess(m_socat);
    // The wait below looks only at whether the links exist, so links left from an earlier run
    // would make it succeed before the new terminals are there.
    RemoveLinks();
    QDir().mkpath(m_folder);
    const auto end = [](const QString &path) { return QStringLiteral("pty,raw,echo=0,link=") + path; };
    m_socat.setStandardErrorFile(QProcess::nullDevice());
    m_socat.start(QStringLiteral("socat"), {QStringLiteral("-d"), QStringLiteral("-d"), end(PathA()), end(PathB())});
    if (!m_socat.waitForStarted(5000))
        return false;
    RunBeforeOrdinaryThreads(m_socat.processId());
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        if (QFileInfo::exists(PathA()) && QFileInfo::exists(PathB()))
            return true;
        // If socat has ended, the links can no longer appear, so this fails at once instead of
        // using up the 10 s.
        if (m_socat.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(5);
    }
    return false;
}

void ZuSocatPair::Kill()
{
    if (m_socat.state() == QProcess::NotRunning)
        return;
    m_socat.kill();
    m_socat.waitForFinished(5000);
    // A killed socat leaves its links behind, pointing at terminals the system hands on.
    RemoveLinks();
}

void ZuSocatPair::RemoveLinks() const
{
    QFile::remove(PathA());
    QFile::remove(PathB());
}

bool ZuSocatPair::IsRunning() const
{
    return m_socat.state() != QProcess::NotRunning;
}

int ZuSocatPair::PendingAtA() const
{
    // Every open end of a terminal shares its input queue: a second one can count it.
    const int fd = ::open(QFile::encodeName(PathA()).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    // FIONREAD reports the count without reading, so the bytes stay for the channel; a failed call
    // gives -1, distinct from 0 for an empty queue.
    int pending = -1;
    if (::ioctl(fd, FIONREAD, &pending) != 0)
        pending = -1;
    ::close(fd);
    return pending;
}

QString ZuSocatPair::PathA() const
{
    return m_folder + QStringLiteral("/a");
}

QString ZuSocatPair::PathB() const
{
    return m_folder + QStringLiteral("/b");
}

} // namespace zutest
