#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>

#include "ZuTestTcpServerThread.h"

#include <functional>

// An HTTP server on 127.0.0.1 (port 0) running in its own thread, for SOAP clients under test. It
// reads each request (head and Content-Length body), records its raw bytes and answers with what
// the responder returns, then closes the connection (HTTP/1.0).
class SoapTestServer : public ZuTestTcpServerThread
{
public:
    struct Answer
    {
        enum Mode { Reply, Silent, Close };
        QByteArray bytes;
        Mode mode = Reply;
        // A reply goes out this long after the request came (other connections are served
        // meanwhile).
        int delayMs = 0;
    };
    using Responder = std::function<Answer(const QByteArray &request)>;

    explicit SoapTestServer(Responder responder);
    ~SoapTestServer() override;

    // Starts listening; false when no port could be had.
    bool Start();
    quint16 Port() const;
    QList<QByteArray> Requests() const;
    // Writes answers in pieces of this many bytes, one piece per millisecond (0: all at once).
    void SetPieceSize(int bytes);

    // A complete HTTP/1.0 answer with a Content-Length (or, with chunked, in chunks of 16 bytes;
    // with untilClose, without any length).
    static QByteArray HttpAnswer(int status, const QByteArray &reason, const QByteArray &body,
                                 bool chunked = false, bool untilClose = false);

protected:
    void OnData(QTcpSocket *socket, QByteArray &buffer) override;

private:
    Responder m_responder;
    mutable QMutex m_lock;
    QList<QByteArray> m_requests;
    int m_pieceSize = 0;
};
