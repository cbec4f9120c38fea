/*
 * Runs one glacier2router process for a test, from a configuration and a log kept in the object's
 * temporary folder. Start records the settings and a free port in members; Launch turns them into
 * the configuration text through Config, starts the program and waits until that very process
 * listens. Restart goes straight to Launch, so it relies on the members an earlier Start left
 * behind. The destructor stops the router before the folder is removed.
 */
#include "ZuTestGlacierRouter.h"

#include "ZuTestProcess.h"
#include "ZuTestSupport.h"

#include <QFile>
#include <QStandardPaths>

#include <signal.h>
#include <sys/types.h>

namespace zutest {

ZuTestGlacierRouter::ZuTestGlacierRouter()
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

ZuTestGlacierRouter::~ZuTestGlacierRouter()
{
    Stop();
}

bool ZuTestGlacierRouter::Start(const Settings &settings, QString *error)
{
    // QProcess refuses to start while its process still runs, so a router from an earlier Start
    // has to end first.
    Stop();
    m_settings = settings;
    return StartOnFreePorts(1, [&](const QList<quint16> &ports) {
        // Set before Launch, since Config writes this port into the client endpoint and the wait
        // for the listening socket looks for it.
        m_clientPort = ports.first();
        return Launch(error);
    });
}

bool ZuTestGlacierRouter::Restart(QString *error)
{
    Stop();
    // The port was the router's; a listening socket leaves no lingering state behind.
    return Launch(error);
}

void ZuTestGlacierRouter::Kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // SIGKILL also ends a process held by SIGSTOP, so a frozen router needs no Thaw here; the wait
    // brings the state back to NotRunning, which the next Launch needs.
    m_process.kill();
    m_process.waitForFinished(5000);
}

void ZuTestGlacierRouter::Stop()
{
    // A frozen router would not see the request to end.
    Thaw();
    EndProcess(m_process);
}

void ZuTestGlacierRouter::Freeze()
{
    // Without a process processId() is 0, and to kill(2) 0 means the caller's whole process group,
    // hence the check of the state first.
    if (m_process.state() != QProcess::NotRunning)
        zutest::SignalProcess(m_process.processId(), SIGSTOP);
}

void ZuTestGlacierRouter::Thaw()
{
    if (m_process.state() != QProcess::NotRunning)
        zutest::SignalProcess(m_process.processId(), SIGCONT);
}

bool ZuTestGlacierRouter::IsRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

qint64 ZuTestGlacierRouter::Pid() const
{
    return m_process.processId();
}

QString ZuTestGlacierRouter::Output() const
{
    QFile log(m_dir.filePath(QStringLiteral("router.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

bool ZuTestGlacierRouter::Launch(QString *error)
{
    QFile config(m_dir.filePath(QStringLiteral("router.cfg")));
    if (!m_dir.isValid() || !config.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = QStringLiteral("cannot write the router configuration");
        return false;
    }
    config.write(Config().toUtf8());
    // Flushes the buffered text to the file, which the router reads as it starts.
    config.close();

    const QString program = QStandardPaths::findExecutable(QStringLiteral("glacier2router"));
    if (program.isEmpty()) {
        if (error)
            *error = QStringLiteral("glacier2router is not installed (package zeroc-glacier2)");
        return false;
    }
    // Into a file, so that the router never blocks on a full pipe nobody reads.
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("router.log")), QIODevice::Truncate);
    m_process.setWorkingDirectory(m_dir.path());
    // The router must not hold sockets of the test's own servers.
    KeepDescriptorsFromChildren();
    m_process.start(program, {QStringLiteral("--Ice.Config=") + config.fileName()});
    if (!m_process.waitForStarted(5000)) {
        if (error)
            *error = m_process.errorString();
        return false;
    }
    // The port must belong to this process, so another program listening there does not pass for
    // the router; a router that exits early ends the wait.
    if (WaitUntilListening(m_process, m_clientPort))
        return true;
    Stop();
    if (error)
        *error = QStringLiteral("glacier2router did not start: ") + Output();
    return false;
}

// Collects the properties in a map, so that a later insert replaces an earlier one of the same
// key, then writes them as key=value lines sorted by key.
QString ZuTestGlacierRouter::Config() const
{
    const Settings &s = m_settings;
    const QString server = QStringLiteral(":%1 -h 127.0.0.1 -p %2").arg(s.serverProtocol, QString::number(s.serverPort));
    const QString verifierServer =
        s.verifierPort ? QStringLiteral(":%1 -h 127.0.0.1 -p %2").arg(s.serverProtocol, QString::number(s.verifierPort))
                       : server;
    QMap<QString, QString> properties;
    properties.insert(QStringLiteral("Glacier2.InstanceName"), s.instanceName);
    properties.insert(QStringLiteral("Glacier2.Client.Endpoints"),
                      QStringLiteral("ssl -h 127.0.0.1 -p %1").arg(m_clientPort));
    properties.insert(QStringLiteral("Glacier2.Server.Endpoints"), s.serverEndpoints);
    properties.insert(QStringLiteral("Glacier2.PermissionsVerifier"),
                      s.serverName + QStringLiteral("SessionVerifier") + verifierServer);
    properties.insert(QStringLiteral("Glacier2.SessionManager"),
                      s.serverName + QStringLiteral("SessionManager") + server);
    properties.insert(QStringLiteral("Glacier2.SessionTimeout"), QString::number(s.sessionTimeout));
    if (s.heartbeatTimeout > 0) {
        properties.insert(QStringLiteral("Ice.ACM.Client.Heartbeat"), QStringLiteral("3"));
        properties.insert(QStringLiteral("Ice.ACM.Client.Timeout"), QString::number(s.heartbeatTimeout));
    }
    // Here 0 is a value of its own and is written; a negative number leaves the property out.
    if (s.acmServerTimeout >= 0)
        properties.insert(QStringLiteral("Ice.ACM.Server.Timeout"), QString::number(s.acmServerTimeout));
    if (!s.sourceAddress.isEmpty())
        properties.insert(QStringLiteral("Ice.Default.SourceAddress"), s.sourceAddress);
    properties.insert(QStringLiteral("Ice.Plugin.IceSSL"), QStringLiteral("IceSSL:createIceSSL"));
    properties.insert(QStringLiteral("IceSSL.DefaultDir"), s.certsDir);
    properties.insert(QStringLiteral("IceSSL.CAs"), QStringLiteral("cacert.pem"));
    properties.insert(QStringLiteral("IceSSL.CertFile"), s.certFile);
    properties.insert(QStringLiteral("IceSSL.KeyFile"), s.keyFile);
    // Last, so that the test's own properties win: an extra "Glacier2.SessionTimeout" of "30"
    // replaces the 4 of the default settings.
    for (auto it = s.extra.constBegin(); it != s.extra.constEnd(); ++it)
        properties.insert(it.key(), it.value());

    QString text;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        text += it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n');
    return text;
}

} // namespace zutest
