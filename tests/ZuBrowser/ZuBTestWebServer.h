#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>

#include "ZuDemoHttpRequest.h"
#include "ZuTestTcpServerThread.h"

#include <functional>

// A small HTTP server on 127.0.0.1 (port 0) in a thread of its own, for pages and services under
// test. Each request (head and Content-Length body) is recorded and answered with what the
// handler returns: a reply (optionally after a delay), a closed connection without an answer, an
// answer cut off after its head and part of its body, or silence. Every answer closes its
// connection.
class ZuBTestWebServer : public ZuTestTcpServerThread
{
public:
    using Request = ZuDemoHttpRequest;
    struct Reply
    {
        enum Mode { Answer, Close, Cut, Silent };
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QList<QByteArray> headers;
        Mode mode = Answer;
        int delayMs = 0;
    };
    using Handler = std::function<Reply(const Request &request)>;

    explicit ZuBTestWebServer(Handler handler);
    ~ZuBTestWebServer() override;

    // False when no port could be had.
    bool start();
    quint16 port() const { return ListeningPort(); }
    QString baseUrl() const;
    QList<Request> requests() const;
    // The requests for one path.
    int count(const QByteArray &path) const;

    static Reply page(const QByteArray &html);

protected:
    void OnData(QTcpSocket *socket, QByteArray &buffer) override;

private:
    Handler m_handler;
    mutable QMutex m_lock;
    QList<Request> m_requests;
};
