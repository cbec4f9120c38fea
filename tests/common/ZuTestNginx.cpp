/*
 * Runs nginx in the foreground on a free loopback port and reads its access log back for the test.
 * Start writes the configuration, launches the program and waits for its listening socket.
 * AccessLog and ClearAccessLog both rest on mark(), which sends a numbered request and waits for
 * its line, so that the log can be cut at known points. The marks are numbered by one counter for
 * the life of the object, and m_clearMark remembers where the last clearing was.
 */
#include "ZuTestNginx.h"

#include "ZuTestProcess.h"
#include "ZuTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>

namespace zutest {

namespace {

const char *const NginxProgram = "/usr/sbin/nginx";

const QString MarkPath = QStringLiteral("/.zutest-mark/");

QString MarkLine(int mark)
{
    // The space at the end keeps mark 1 from matching the line of mark 12.
    return QStringLiteral("GET %1%2 ").arg(MarkPath).arg(mark);
}

QString Config(const QString &prefix, const QString &root, quint16 port, const QString &directives)
{
    // The last two values are put in by one call, so a "%1" within the root or the directives
    // stays as it is. The "^~" makes the mark location win over any regular-expression location
    // among the directives.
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
        location ^~ /.zutest-mark/ { return 204; }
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
    return StartOnFreePorts(1, [&](const QList<quint16> &ports) {
        m_port = ports.first();
        return startOnce(root, serverDirectives, error);
    });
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
    // Taken before the log is read, so that the lines of earlier requests are in the file by then.
    const int upTo = mark();
    // The lines between the clearing mark and this one, without marks.
    QStringList lines;
    // Without a clearing mark everything counts from the first line; with one, nothing counts
    // until its line is found. For the lines /a, mark 0, /b, mark 1, with 0 the clearing mark and
    // 1 the new one, the result is /b alone.
    bool inside = m_clearMark < 0;
    for (const QString &line : logLines()) {
        if (!line.contains(MarkPath)) {
            lines.append(line);
        } else if (m_clearMark >= 0 && line.startsWith(MarkLine(m_clearMark))) {
            // Lines ahead of it came from before the clearing.
            lines.clear();
            inside = true;
        } else if (upTo >= 0 && line.startsWith(MarkLine(upTo))) {
            break;
        }
    }
    return inside ? lines : QStringList();
}

QStringList ZuTestNginx::Requests(const QString &method) const
{
    return AccessLog().filter(QRegularExpression(QStringLiteral("^%1 ").arg(method)));
}

void ZuTestNginx::ClearAccessLog()
{
    // nginx appends through its open descriptor, so cutting the file is enough; a line still to
    // come from before lands ahead of the clearing mark.
    QFile::resize(m_prefix.filePath(QStringLiteral("access.log")), 0);
    // When the mark fails this becomes -1, and AccessLog then takes the file from its start.
    m_clearMark = mark();
}

int ZuTestNginx::mark() const
{
    // With no running server no line can be added, so AccessLog reads what is there to the end.
    if (m_process.state() != QProcess::Running)
        return -1;
    const int number = m_marks++;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
    if (!socket.waitForConnected(10000))
        return -1;
    socket.write(QStringLiteral("GET %1%2 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n").arg(MarkPath).arg(number).toLatin1());
    // HTTP/1.0: nginx closes the connection once it has answered.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        socket.readAll();
    QElapsedTimer timer;
    timer.start();
    const QString line = MarkLine(number);
    // The answer may arrive before the line is written, so the file is read again and again until
    // the line shows up or 10 s have passed.
    while (timer.elapsed() < 10000) {
        for (const QString &logged : logLines()) {
            if (logged.startsWith(line))
                return number;
        }
        QThread::msleep(2);
    }
    qWarning("nginx did not log the mark %d", number);
    return -1;
}

QStringList ZuTestNginx::logLines() const
{
    QFile log(m_prefix.filePath(QStringLiteral("access.log")));
    if (!log.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool ZuTestNginx::startOnce(const QString &root, const QString &serverDirectives, QString *error)
{
    const QString prefix = m_prefix.path();
    QFile config(m_prefix.filePath(QStringLiteral("nginx.conf")));
    if (!m_prefix.isValid() || !config.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = QStringLiteral("cannot write the nginx configuration");
        return false;
    }
    // The root is made absolute because nginx would resolve a relative one against its prefix
    // folder, not the test's working folder.
    config.write(Config(prefix, QDir(root).absolutePath(), m_port, serverDirectives).toUtf8());
    config.close();

    // The -e option names the error log for the time before the configuration has been read, so
    // that mistakes in the configuration also end up in the file reported below.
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
    // Ended before its output and error log are collected, so that both are complete.
    Stop();
    if (error) {
        QFile log(m_prefix.filePath(QStringLiteral("error.log")));
        *error = QString::fromLocal8Bit(m_process.readAll())
                 + (log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString());
    }
    return false;
}

} // namespace zutest
