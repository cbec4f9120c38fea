#include "ZuTestNginx.h"

#include "ZuTestProcess.h"
#include "ZuTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace zutest {

namespace {

const char *const NginxProgram = "/usr/sbin/nginx";

QString Config(const QString &prefix, const QString &root, quint16 port, const QString &directives)
{
    return QStringLiteral(R"(daemon off;
master_process off;
worker_processes 1;
error_log %1/error.log info;
pid %1/nginx.pid;
events { worker_connections 64; }
http {
    log_format zutest '$request_method $uri "$http_range" "$http_if_range" "$http_accept_encoding" $status $body_bytes_sent';
    access_log %1/access.log zutest;
    client_body_temp_path %1/client_body;
    proxy_temp_path %1/proxy;
    fastcgi_temp_path %1/fastcgi;
    uwsgi_temp_path %1/uwsgi;
    scgi_temp_path %1/scgi;
    default_type application/octet-stream;
    sendfile on;
    keepalive_requests 100000;
    server {
        listen 127.0.0.1:%2;
        root %3;
        %4
        location / { }
    }
}
)")
        .arg(prefix)
        .arg(port)
        .arg(root, directives);
}

} // namespace

ZuTestNginx::ZuTestNginx()
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

ZuTestNginx::~ZuTestNginx()
{
    Stop();
}

bool ZuTestNginx::Start(const QString &root, const QString &serverDirectives, QString *error)
{
    Stop();
    // The port is free when chosen but may be taken before nginx binds it: try a few.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (_StartOnce(root, serverDirectives, error))
            return true;
    }
    return false;
}

void ZuTestNginx::Stop()
{
    EndProcess(m_process);
}

QString ZuTestNginx::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QStringList ZuTestNginx::AccessLog() const
{
    QFile log(m_prefix.filePath(QStringLiteral("access.log")));
    if (!log.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList ZuTestNginx::Requests(const QString &method) const
{
    return AccessLog().filter(QRegularExpression(QStringLiteral("^%1 ").arg(method)));
}

void ZuTestNginx::ClearAccessLog()
{
    // nginx appends through its open descriptor, so cutting the file is enough.
    QFile::resize(m_prefix.filePath(QStringLiteral("access.log")), 0);
}

bool ZuTestNginx::_StartOnce(const QString &root, const QString &serverDirectives, QString *error)
{
    const QString prefix = m_prefix.path();
    m_port = FreePort();
    QFile config(m_prefix.filePath(QStringLiteral("nginx.conf")));
    if (!m_prefix.isValid() || !config.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = QStringLiteral("cannot write the nginx configuration");
        return false;
    }
    config.write(Config(prefix, QDir(root).absolutePath(), m_port, serverDirectives).toUtf8());
    config.close();

    m_process.start(QString::fromLatin1(NginxProgram),
                    {QStringLiteral("-p"), prefix, QStringLiteral("-c"), config.fileName(),
                     QStringLiteral("-e"), m_prefix.filePath(QStringLiteral("error.log"))});
    if (!m_process.waitForStarted(5000)) {
        if (error)
            *error = m_process.errorString();
        return false;
    }
    if (WaitUntilListening(m_process, m_port))
        return true;
    Stop();
    if (error) {
        QFile log(m_prefix.filePath(QStringLiteral("error.log")));
        *error = QString::fromLocal8Bit(m_process.readAll())
                 + (log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString());
    }
    return false;
}

} // namespace zutest
