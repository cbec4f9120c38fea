#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace zutest {

// A Glacier2 router (glacier2router) of the test's own on 127.0.0.1, with its configuration in a
// temporary folder. Clients reach it over SSL on ClientPort() (the router presents the server's
// pair of the test certificates, or the pair the settings name, and asks clients for theirs); it
// asks the server's permissions verifier and session manager, "<serverName>SessionVerifier" and
// "<serverName>SessionManager" on tcp 127.0.0.1:<serverPort> (or over SSL, showing the same pair),
// and relays callbacks through its own server endpoint. It runs as one process that Kill and Stop
// end by its pid; every wait is bounded.
class ZuTestGlacierRouter
{
public:
    struct Settings
    {
        // Absolute folder with cacert.pem and the router's pair (s_rsa1024_pub.pem /
        // s_rsa1024_priv.pem unless certFile and keyFile say otherwise; zutest::MakeTestCerts).
        QString certsDir;
        QString instanceName = QStringLiteral("ZuTilloraRouter");
        QString serverName = QStringLiteral("ZuTilloraServer");
        quint16 serverPort = 0;
        // Glacier2.SessionTimeout in seconds (0: sessions never expire by themselves).
        int sessionTimeout = 4;
        // Ice.ACM.Server.Timeout in seconds, the router's connection time-out when the session
        // time-out is 0; -1 leaves Ice's default (60 s).
        int acmServerTimeout = -1;
        // Ice.ACM.Client.Timeout in seconds, with heartbeats always (Ice.ACM.Client.Heartbeat=3),
        // on the router's connections to the server: it sends a heartbeat every half of it and
        // closes a connection on which nothing arrived for that long; 0 leaves Ice's defaults (no
        // heartbeats, 60 s).
        int heartbeatTimeout = 5;
        // Glacier2.Server.Endpoints: where the server calls the router (callbacks, session control).
        QString serverEndpoints = QStringLiteral("tcp -h 127.0.0.1");
        // Ice.Default.SourceAddress: the address the router calls the server from ("" the default).
        QString sourceAddress;
        // The protocol of the verifier and session manager proxies ("tcp" or "ssl").
        QString serverProtocol = QStringLiteral("tcp");
        // The port of the verifier proxy alone (0: serverPort), for a relay in front of it.
        quint16 verifierPort = 0;
        // The router's own certificate and key in certsDir: what it shows its clients and, over
        // SSL, the server.
        QString certFile = QStringLiteral("s_rsa1024_pub.pem");
        QString keyFile = QStringLiteral("s_rsa1024_priv.pem");
        // Further properties, written last.
        QMap<QString, QString> extra;
    };

    ZuTestGlacierRouter();
    ~ZuTestGlacierRouter();
    ZuTestGlacierRouter(const ZuTestGlacierRouter &) = delete;
    ZuTestGlacierRouter &operator=(const ZuTestGlacierRouter &) = delete;

    // Starts the router on a free client port and waits until that port accepts connections.
    // False with the reason in error.
    bool Start(const Settings &settings, QString *error = nullptr);
    // Starts it again with the same settings and client port (after Kill or Stop).
    bool Restart(QString *error = nullptr);
    // Ends the router at once (SIGKILL), as a crash would, and reaps it.
    void Kill();
    // Asks the router to end (SIGTERM); kills it when it has not ended within 5 s.
    void Stop();
    // Stops the router without ending it (SIGSTOP), as a hung router: connections are accepted by
    // the system but never answered. Thaw (SIGCONT) lets it go on; Stop and Kill end it either way.
    void Freeze();
    void Thaw();

    bool IsRunning() const;
    qint64 Pid() const;
    quint16 ClientPort() const { return m_clientPort; }
    const Settings &CurrentSettings() const { return m_settings; }
    // What the router printed (standard output and error) since it last started.
    QString Output() const;

private:
    bool Launch(QString *error);
    QString Config() const;

    QTemporaryDir m_dir;
    QProcess m_process;
    Settings m_settings;
    quint16 m_clientPort = 0;
};

} // namespace zutest
