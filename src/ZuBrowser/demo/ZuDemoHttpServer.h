#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include "ZuDemoHttpRequest.h"

#include <functional>

// A small HTTP server for the demo's outside services, in a thread of its own (so that a program
// that waits for an answer in its GUI thread, as the currency tool does, can be served from the
// same process). Each connection carries one request (its head, and a body of Content-Length
// bytes); the handler's reply is sent with "Connection: close" and the connection is closed.
// A head over 16 KiB, a body over 1 MiB or a malformed request is answered with 400 at once.
class ZuDemoHttpServer : public QThread
{
public:
    using Request = ZuDemoHttpRequest;
    struct Reply
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
    };
    using Handler = std::function<Reply(const Request &request)>;

    // handler runs in the server's thread.
    explicit ZuDemoHttpServer(Handler handler);
    ~ZuDemoHttpServer() override;
    ZuDemoHttpServer(const ZuDemoHttpServer &) = delete;
    ZuDemoHttpServer &operator=(const ZuDemoHttpServer &) = delete;

    // Starts the thread and listens on address and port (0: a free one); false with the reason
    // in errorString when it cannot.
    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }

    static Reply text(int status, const QByteArray &body);

private:
    void run() override;

    const Handler m_handler;
    QHostAddress m_address;
    quint16 m_requestedPort = 0;
    quint16 m_port = 0;
    QString m_error;
    QSemaphore m_ready;
};
