/*
 * Runs this same test program as a child and talks to it through its environment and its three
 * standard streams. Start describes the server in a variable and waits for the word "ready" on the
 * child's output. Closing the child's input is the signal to stop, given by Stop or, failing that,
 * by the destructor, which ends the process by force after 10 s.
 */
#include "ZuBoundsTestServer.h"

#include "ZuBoundsTestServing.h"

#include "ZuTestProcess.h"
#include "ZuTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>

namespace zuboundstest {

ZuBoundsTestServer::~ZuBoundsTestServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000))
        zutest::EndProcess(m_process);
}

// Makes up to three tries, with new ports for each, and leaves the last failure in *error. A
// program that cannot be launched is not tried again, since other ports would not help.
bool ZuBoundsTestServer::Start(Kind kind, const QString &folder, QString *error, int descriptorLimit,
                               const QString &host)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_ports = zutest::FreePorts(3);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (descriptorLimit > 0)
            environment.insert(QString::fromLatin1(ZuBoundsTestServing::DescriptorLimitVariable),
                               QString::number(descriptorLimit));
        // runIfAsked splits this text at the semicolons and wants six parts in this order, so
        // neither host nor folder may contain one.
        environment.insert(QString::fromLatin1(ZuBoundsTestServing::ServeVariable),
                           QStringLiteral("%1;%2;%3;%4;%5;%6")
                               .arg(int(kind))
                               .arg(host)
                               .arg(m_ports[0])
                               .arg(m_ports[1])
                               .arg(m_ports[2])
                               .arg(folder));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QCoreApplication::applicationFilePath(), QStringList());
        if (!m_process.waitForStarted(20000)) {
            *error = m_process.errorString();
            return false;
        }
        const QByteArray said = zutest::WaitUntilSaid(m_process, "ready");
        if (said.contains("ready"))
            return true;
        // A port taken by another program meanwhile: again with new ones.
        *error = QString::fromLocal8Bit(said + m_process.readAllStandardError());
        zutest::EndProcess(m_process);
    }
    return false;
}

// Reading takes the bytes out of the process, so they are gathered in m_errors and each call
// returns the whole text so far.
QByteArray ZuBoundsTestServer::ErrorOutput()
{
    m_errors += m_process.readAllStandardError();
    return m_errors;
}

QByteArray ZuBoundsTestServer::Stop()
{
    m_process.closeWriteChannel();
    QByteArray said;
    QDeadlineTimer deadline(20000);
    // waitForReadyRead watches the standard output here; its slices of 200 ms let the error output
    // be collected as well.
    while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        m_process.waitForReadyRead(200);
        said += m_process.readAllStandardOutput();
        m_errors += m_process.readAllStandardError();
    }
    return said + m_process.readAllStandardOutput() + ErrorOutput();
}

} // namespace zuboundstest
