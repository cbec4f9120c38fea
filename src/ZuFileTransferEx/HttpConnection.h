#pragma once

#include "HttpExchange.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

class QTcpSocket;

namespace zuft {

// One kept-alive HTTP/1.1 connection carrying requests in the order they were sent, several at
// once (pipelined) once the server has answered one without closing. Answers are read as they
// come: by Content-Length, chunked, or until the server closes; the bytes of a body go straight
// from the socket into the exchange. Lives in, and is used by, the thread that made it, whose
// event loop must run while answers are awaited.
//
// What a server sends is held to bounds, so that no answer keeps the connection for ever or fills
// its memory: a head (interim ones too) of at most 64 KiB, at most MaxInterimAnswers interim (1xx)
// answers before each answer, chunk-size lines of at most MaxLineBytes, trailers of at most 64
// KiB; a plain socket is read ReadBudget bytes at a time, so the thread's timers (the inactivity
// time-out, the owner's deadlines) fire however fast the server sends. An answer is refused
// (ProtocolFailure) when it passes a bound or is framed loosely: a CR or NUL inside its head, a
// Content-Length that is not one decimal number, a transfer coding other than chunked, chunks
// together with a Content-Length, a content coding other than identity (bodies are taken as they
// come), a chunk whose data does not end with its CRLF.
//
// A body is held as it arrives: its buffer grows with the bytes received, whatever length the
// head claims, up to the most bytes the request accepts (bodyLimit).
//
// Failures: a socket error, a server that closes in the middle of an answer, or nothing received
// for the inactivity time-out (OperationCanceledError) fail the exchanges under way; requests that
// a connection took but never began to answer when it closed after answering others (a server
// that closes after a number of requests, or after every answer) are handed back to go out again
// on another connection. Every connection that sends some back has answered at least one
// request, so this ends; MaxResends only guards against a server that keeps doing so for ever.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxResends = 64;
    static constexpr int MaxInterimAnswers = 16;
    static constexpr int MaxLineBytes = 8 * 1024;
    static constexpr qint64 ReadBudget = 1024 * 1024;

    // Where the connection goes: the server, or an HTTP proxy that takes absolute addresses
    // (socketProxy NoProxy), or the server through a proxy the socket speaks (SOCKS, or an HTTP
    // proxy tunnelling TLS).
    struct Endpoint
    {
        QString host;
        quint16 port = 0;
        bool secure = false;
        QNetworkProxy socketProxy{QNetworkProxy::NoProxy};
    };

    // done: an exchange has its answer (or failed); resend: an exchange to go out again elsewhere.
    HttpConnection(const Endpoint &endpoint, int inactivityMs,
                   std::function<void(HttpExchange *)> done,
                   std::function<void(HttpExchange *)> resend);
    ~HttpConnection() override;

    // Sends exchange's request at once (connecting first when needed) and keeps it until
    // answered. exchange outlives the connection or its answer.
    void Send(HttpExchange *exchange);
    // Gives exchange up with error (its deadline passed): the connection closes, and the other
    // requests it carries go out again elsewhere.
    void Drop(HttpExchange *exchange, QNetworkReply::NetworkError error);

    // Requests sent and not yet answered.
    int Outstanding() const { return int(_sent.size()); }
    // The server has answered a request without closing: more can be sent at once.
    bool KeepsAlive() const { return _keepsAlive; }
    bool Closed() const { return _closed; }

private:
    enum class Phase { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, UntilClose };

    // The connection is up (and encrypted): the requests sent so far go out.
    void ready();
    void write(const QByteArray &bytes);
    void onReadyRead();
    // Reads what has arrived, about budget bytes at most.
    void readArrived(qint64 budget);
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();
    // The server closed the connection: an answer that lasts until then ends, the others fail or
    // go out again.
    void endOfStream();
    // Makes room in the front exchange's body for the next bytes of a body of known length.
    void growBody(HttpExchange &front);
    // Consumes what the buffer holds: heads, chunk lines and the bodies' bytes in it.
    void consume();
    // Where the item at _at (a head, a line) ends: the position of pattern, or -1 while it has
    // not come or when the item is longer than most bytes (refused with tooLong).
    int itemEnd(const char *pattern, int most, const char *tooLong);
    bool parseHead(int end);
    // Refuses the answer under way: logs why and closes with ProtocolFailure.
    void refuse(const char *why);
    // Hands n bytes of the answer's body to the front exchange.
    void deliver(const char *bytes, qint64 n);
    void completeFront();
    // Closes the socket; the front exchange fails with error unless it is cut short by the
    // close itself; the rest go out again where allowed.
    void shutDown(QNetworkReply::NetworkError error);
    void fail(HttpExchange *exchange, QNetworkReply::NetworkError error);
    void restartInactivity();
    static QNetworkReply::NetworkError networkError(QAbstractSocket::SocketError error);

    const std::function<void(HttpExchange *)> _done;
    const std::function<void(HttpExchange *)> _resend;
    const bool _secure;
    // "host:port" of the endpoint.
    const QString _peer;
    std::unique_ptr<QTcpSocket> _socket;
    QString _certificateRefusal; // why the server's certificate was refused, when it was
    bool _ready = false;
    // Requests sent before the connection was up.
    QByteArray _unwritten;
    // Sent and not yet answered, in the order sent; the front one is being answered.
    std::deque<HttpExchange *> _sent;
    QByteArray _buffer;
    int _at = 0;
    // How far the item at _at has been searched for its end.
    int _searched = 0;
    int _interim = 0;
    Phase _phase = Phase::Head;
    qint64 _remaining = 0;
    int _answered = 0;
    bool _keepsAlive = false;
    bool _closed = false;
    QNetworkReply::NetworkError _closeError = QNetworkReply::NoError;
    QTimer _inactivity;
};

} // namespace zuft
