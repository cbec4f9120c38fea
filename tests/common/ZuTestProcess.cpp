#include "ZuTestProcess.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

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

void EndProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace zutest
