#pragma once

#include "ZuBoundsTestKinds.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

namespace zuboundstest {

// One server of the tests in a child process (ZuBoundsTestServing), on three ports that were free
// a moment ago; the working folder (with the IceSSL files) is the test's.
class ZuBoundsTestServer
{
public:
    ZuBoundsTestServer() = default;
    ZuBoundsTestServer(const ZuBoundsTestServer &) = delete;
    ZuBoundsTestServer &operator=(const ZuBoundsTestServer &) = delete;
    ~ZuBoundsTestServer();

    // folder: the file server's device. descriptorLimit: the child's descriptor limit (0: the
    // test's own). host: what the server listens on.
    bool Start(Kind kind, const QString &folder, QString *error, int descriptorLimit = 0,
               const QString &host = QStringLiteral("127.0.0.1"));
    // Ends the server; what it logged (the servers' own logs, and their error output).
    QByteArray Stop();
    // What the server wrote so far on its error output (where the translation server's Ice logs).
    QByteArray ErrorOutput();

    quint16 TcpPort() const { return m_ports.value(0); }
    quint16 UdpPort() const { return m_ports.value(1); }
    quint16 SslPort() const { return m_ports.value(2); }
    qint64 Pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QList<quint16> m_ports;
    QByteArray m_errors;
};

} // namespace zuboundstest
