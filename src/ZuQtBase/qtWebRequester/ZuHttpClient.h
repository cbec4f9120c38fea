#pragma once

#include "zuqtbase_global.h"
#include "ZuHttpRequestHeader.h"
#include "ZuHttpResponseHeader.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

// A small HTTP client for the SOAP transport: one request at a time over its own TCP connection,
// sent exactly as its header says (nothing is added but the content length), and the answer read
// by Content-Length, chunked transfer coding or until the server closes, whatever the status.
//
// It works on the event loop of the thread it lives in. Every request ends with exactly one
// requestFinished, delivered through that loop (also for failures found at once); a request that
// takes longer than the time-out, or whose answer is larger than the limit, ends as an error.
// Plain HTTP only.
class ZUQTBASE_EXPORT ZuHttpClient : public QObject
{
    Q_OBJECT

public:
    enum ConnectionMode { ConnectionModeHttp, ConnectionModeHttps };

    static constexpr int DefaultTimeout = 60000;
    static constexpr qint64 DefaultMaxResponseSize = 64 * 1024 * 1024;
    static constexpr int MaxHeaderSize = 64 * 1024;

    explicit ZuHttpClient(QObject *parent = nullptr);
    ~ZuHttpClient() override;

    // A port outside 1 to 65535 makes the next request fail (0 with a mode: its usual port).
    void setHost(const QString &host, int port = 80);
    // HTTPS is refused: the next request fails.
    void setHost(const QString &host, ConnectionMode mode, int port = 0);
    void setTimeout(int msecs);
    int timeout() const;
    void setMaxResponseSize(qint64 bytes);
    qint64 maxResponseSize() const;

    // Sends the header (with the data's length added) and the data; returns the id that the
    // signals carry. A request still running is aborted and reported as failed.
    int request(const ZuHttpRequestHeader &header, const QByteArray &data);
    // Ends the running request, reported as failed.
    void abort();
    // For a caller that finds its own request unfit to send: ends the running request and starts
    // none, but reports a new one as failed with the reason (through the event loop, like every
    // request). Returns that request's id.
    int refuse(const QString &reason);

    // The body of the last finished request (also of an answer with an error status).
    QByteArray readAll();
    QString errorString() const;

signals:
    void responseHeaderReceived(int id, const ZuHttpResponseHeader &header);
    void requestFinished(int id, bool error);

private:
    enum class BodyMode { None, Length, Chunked, UntilClose };

    void _onConnected();
    void _onReadyRead();
    void _onClosed();
    void _onSocketError(QAbstractSocket::SocketError error);
    void _onTimeout();

    // Consumes what has arrived; true when the exchange has ended (finished or failed).
    bool _consume();
    bool _consumeHead();
    bool _consumeChunks();
    // Aborts any running exchange and clears the last answer; returns the new request's id.
    int _beginRequest();
    // Ends the running exchange without reporting it; returns its id.
    int _tearDown();
    // Ends the running exchange and reports it at once (called from the socket's signals).
    void _finish(bool error, const QString &text = QString());
    // Reports a failure through the event loop.
    void _failLater(int id, const QString &text);
    void _dropSocket();

    QString m_host;
    int m_port = 80;
    ConnectionMode m_mode = ConnectionModeHttp;
    int m_timeout = DefaultTimeout;
    qint64 m_maxResponseSize = DefaultMaxResponseSize;

    int m_lastId = 0;
    int m_currentId = 0;
    QTcpSocket *m_socket = nullptr;
    QTimer m_timer;
    QByteArray m_request;
    QByteArray m_incoming;
    QByteArray m_body;
    bool m_headDone = false;
    BodyMode m_bodyMode = BodyMode::None;
    qint64 m_contentLength = 0;
    qint64 m_chunkLeft = -1;
    QString m_errorString;
};
