#include "ZuTestProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include <fcntl.h>

namespace zutest {

bool Accepts(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), port);
    return probe.waitForConnected(200);
}

bool WaitUntilListening(const QProcess &process, quint16 port, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (process.state() == QProcess::NotRunning)
            return false;
        if (Accepts(port))
            return true;
        QThread::msleep(20);
    }
    return false;
}

void KeepDescriptorsFromChildren()
{
    const QStringList descriptors =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &name : descriptors) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        if (!ok || fd <= 2)
            continue;
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0)
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

void EndProcess(QProcess &process, int terminateWaitMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(terminateWaitMs)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace zutest
