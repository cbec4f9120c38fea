#include "ZuTestXServer.h"

#include "ZuTestProcess.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

namespace zutest {

ZuTestXServer::ZuTestXServer() = default;

ZuTestXServer::~ZuTestXServer()
{
    // The server gets longer than most to leave on its own.
    EndProcess(m_process, 10000);
}

bool ZuTestXServer::Start(QString *error, int timeoutMs, const QStringList &moreArguments)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty())
        return fail(QStringLiteral("Xvfb is not installed"));

    // With -displayfd Xvfb takes the first free display and writes its number to the descriptor
    // (here its standard output) once it accepts clients.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program, QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                         QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                         QStringLiteral("-nolisten"), QStringLiteral("tcp")}
                                 + moreArguments);
    if (!m_process.waitForStarted(timeoutMs))
        return fail(QStringLiteral("Xvfb did not start: ") + m_process.errorString());
    QByteArray number;
    const QDeadlineTimer deadline(timeoutMs);
    while (!number.contains('\n')) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return fail(QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(m_process.readAllStandardError()));
        m_process.waitForReadyRead(100);
        number += m_process.readAllStandardOutput();
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

} // namespace zutest
