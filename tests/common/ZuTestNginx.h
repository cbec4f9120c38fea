#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace zutest {

// An nginx of the test's own on 127.0.0.1: its configuration, pid, logs and temporary folders
// live in a temporary folder, it runs in the foreground as one process and is stopped by Stop or
// with the object. The access log has one line per request:
//   METHOD URI "RANGE" "IF-RANGE" "ACCEPT-ENCODING" STATUS BODY-BYTES
class ZuTestNginx
{
public:
    ZuTestNginx();
    ~ZuTestNginx();
    ZuTestNginx(const ZuTestNginx &) = delete;
    ZuTestNginx &operator=(const ZuTestNginx &) = delete;

    // Serves the folder root; serverDirectives go into the server block as they are (for
    // example "limit_rate 200k;"). False with the reason in error.
    bool Start(const QString &root, const QString &serverDirectives = QString(),
               QString *error = nullptr);
    void Stop();

    quint16 Port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString BaseUrl() const;
    QStringList AccessLog() const;
    // The lines of the access log whose method is method.
    QStringList Requests(const QString &method) const;
    void ClearAccessLog();

private:
    bool _StartOnce(const QString &root, const QString &serverDirectives, QString *error);

    QTemporaryDir m_prefix;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace zutest
