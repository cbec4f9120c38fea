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
//
// nginx writes a request's line only after its answer went out, so a client may have its answer
// before the line is there. The fixture therefore marks points in the log with requests of its
// own (never listed): its one process serves and logs requests in turn, so once a mark's line is
// written, so are the lines of every request answered before the mark was sent.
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
    // The lines of the requests answered since the last ClearAccessLog, up to now: waits until
    // nginx has written them.
    QStringList AccessLog() const;
    // The lines of the access log whose method is method.
    QStringList Requests(const QString &method) const;
    // Forgets the requests answered so far, also those whose lines are still to come.
    void ClearAccessLog();

private:
    bool startOnce(const QString &root, const QString &serverDirectives, QString *error);
    // Sends a mark and waits until its line is in the log; returns the mark's number, or -1.
    int mark() const;
    QStringList logLines() const;

    QTemporaryDir m_prefix;
    QProcess m_process;
    quint16 m_port = 0;
    mutable int m_marks = 0;
    int m_clearMark = -1;
};

} // namespace zutest
