/*
 * Runs one HTTP exchange at a time over a fresh TCP socket, driven by the socket's and timer's
 * signals. request prepares the bytes, _onConnected writes them, and _onReadyRead and _onClosed
 * gather what arrives in m_incoming, from which _consume takes first the header and then the body
 * into m_body. m_currentId marks the running exchange, 0 meaning none, and _tearDown resets it
 * before an outcome is reported. Set the host before calling request, and read the body before the
 * next request, which clears it.
 */
#include "ZuHttpClient.h"

#include <QMetaObject>
#include <QTcpSocket>

namespace {

// Negative values of m_chunkLeft are parser states; a positive one counts the data bytes still due
// in the current chunk.
constexpr qint64 ExpectChunkSize = -1;
constexpr qint64 ExpectChunkEnd = -2;
constexpr int MaxChunkLine = 1024;

// The end of a header block ("\r\n\r\n", leniently "\n\n") and the length of its terminator.
int HeadEnd(const QByteArray &data, int *terminator)
{
    const int crlf = data.indexOf("\r\n\r\n");
    const int lf = data.indexOf("\n\n");
    // The terminator that comes first wins: for "A\n\nB\r\n\r\n" lf is 1 and crlf 4, so the header
    // ends at 1. With neither present the result is lf, which is -1.
    if (crlf >= 0 && (lf < 0 || crlf < lf)) {
        *terminator = 4;
        return crlf;
    }
    *terminator = 2;
    return lf;
}

} // namespace

ZuHttpClient::ZuHttpClient(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ZuHttpClient::_onTimeout);
}

ZuHttpClient::~ZuHttpClient()
{
    // A request still running ends here without a requestFinished.
    _dropSocket();
}

void ZuHttpClient::setHost(const QString &host, int port)
{
    setHost(host, ConnectionModeHttp, port);
}

void ZuHttpClient::setHost(const QString &host, ConnectionMode mode, int port)
{
    m_host = host;
    m_mode = mode;
    // Port 0 becomes 443 or 80 by mode; other values are kept as given and their range is checked
    // in request.
    m_port = port != 0 ? port : (mode == ConnectionModeHttps ? 443 : 80);
}

void ZuHttpClient::setTimeout(int msecs)
{
    m_timeout = msecs;
}

int ZuHttpClient::timeout() const
{
    return m_timeout;
}

void ZuHttpClient::setMaxResponseSize(qint64 bytes)
{
    m_maxResponseSize = bytes;
}

qint64 ZuHttpClient::maxResponseSize() const
{
    return m_maxResponseSize;
}

int ZuHttpClient::request(const ZuHttpRequestHeader &header, const QByteArray &data)
{
    // The id is taken before the checks, so that a refused request can be reported under it. On
    // those paths m_currentId stays 0, as no exchange runs.
    const int id = _beginRequest();
    if (m_mode == ConnectionModeHttps) {
        _failLater(id, QStringLiteral("HTTPS is not supported"));
        return id;
    }
    if (m_host.isEmpty()) {
        _failLater(id, QStringLiteral("No host given"));
        return id;
    }
    if (m_port < 1 || m_port > 65535) {
        _failLater(id, QStringLiteral("Invalid port %1").arg(m_port));
        return id;
    }
    // A copy takes the length, so the caller's header stays unchanged; a Content-Length already
    // set is replaced.
    ZuHttpRequestHeader sent = header;
    sent.setContentLength(data.size());
    if (!sent.isSendable() || m_host.contains(QLatin1Char('\r')) || m_host.contains(QLatin1Char('\n'))) {
        _failLater(id, QStringLiteral("Invalid request header: a line break, or text that UTF-8 cannot carry"));
        return id;
    }

    m_currentId = id;
    m_request = sent.toByteArray() + data;
    m_incoming.clear();
    m_headDone = false;
    m_bodyMode = BodyMode::None;
    m_contentLength = 0;
    m_chunkLeft = ExpectChunkSize;

    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &ZuHttpClient::_onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &ZuHttpClient::_onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &ZuHttpClient::_onClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &ZuHttpClient::_onSocketError);
    // The timer covers the whole exchange, connecting included, and arriving data does not restart
    // it. With 0 or less there is no time-out.
    if (m_timeout > 0)
        m_timer.start(m_timeout);
    m_socket->connectToHost(m_host, quint16(m_port));
    return id;
}

int ZuHttpClient::refuse(const QString &reason)
{
    const int id = _beginRequest();
    _failLater(id, reason);
    return id;
}

int ZuHttpClient::_beginRequest()
{
    // Aborting first queues the old request's failure ahead of any failure of the new one, so
    // those reports arrive in the order of their ids.
    abort();
    m_body.clear();
    m_errorString.clear();
    return ++m_lastId;
}

void ZuHttpClient::abort()
{
    if (m_currentId != 0)
        _failLater(_tearDown(), QStringLiteral("Request aborted"));
}

QByteArray ZuHttpClient::readAll()
{
    // The swap hands the body over and leaves m_body empty, so a second call returns nothing.
    QByteArray body;
    body.swap(m_body);
    return body;
}

QString ZuHttpClient::errorString() const
{
    return m_errorString;
}

void ZuHttpClient::_onConnected()
{
    m_socket->write(m_request);
    m_request.clear();
}

void ZuHttpClient::_onReadyRead()
{
    if (!m_socket)
        return;
    m_incoming += m_socket->readAll();
    _consume();
}

void ZuHttpClient::_onClosed()
{
    if (m_currentId == 0 || !m_socket)
        return;
    // The last bytes may still be unread when the connection closes, so they are consumed before
    // the answer is judged complete or cut off.
    m_incoming += m_socket->readAll();
    if (_consume())
        return;
    // Without a length or chunks the close itself marks the end of the body; in the other modes it
    // came too early.
    if (m_headDone && m_bodyMode == BodyMode::UntilClose) {
        _finish(false);
        return;
    }
    _finish(true, m_headDone ? QStringLiteral("The connection was closed before the whole answer arrived")
                             : QStringLiteral("The connection was closed without an answer"));
}

void ZuHttpClient::_onSocketError(QAbstractSocket::SocketError error)
{
    if (m_currentId == 0 || !m_socket)
        return;
    // A close by the server may be the normal end of an answer, so it is judged in _onClosed. That
    // ends the exchange and disconnects the socket, so its later disconnected signal is not
    // handled again.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        _onClosed();
        return;
    }
    _finish(true, m_socket->errorString());
}

void ZuHttpClient::_onTimeout()
{
    if (m_currentId != 0)
        _finish(true, QStringLiteral("Request timed out after %1 ms").arg(m_timeout));
}

bool ZuHttpClient::_consume()
{
    // False from _consumeHead means either that more bytes are needed or that the exchange is
    // over; m_currentId, set to 0 by _tearDown, tells which.
    if (!m_headDone && !_consumeHead())
        return m_currentId == 0;

    switch (m_bodyMode) {
    case BodyMode::None:
        _finish(false);
        return true;
    case BodyMode::Length:
        m_body += m_incoming;
        m_incoming.clear();
        if (m_body.size() >= m_contentLength) {
            // Bytes past the announced length are dropped: with length 5, "hel" and then "lo!!"
            // make 7 bytes, cut to "hello".
            m_body.truncate(int(m_contentLength));
            _finish(false);
            return true;
        }
        return false;
    case BodyMode::UntilClose:
        m_body += m_incoming;
        m_incoming.clear();
        // No size was announced in this mode, so the limit is checked as the body grows.
        if (m_body.size() > m_maxResponseSize) {
            _finish(true, QStringLiteral("The answer is larger than %1 bytes").arg(m_maxResponseSize));
            return true;
        }
        return false;
    case BodyMode::Chunked:
        return _consumeChunks();
    }
    return false;
}

bool ZuHttpClient::_consumeHead()
{
    for (;;) {
        int terminator = 0;
        const int end = HeadEnd(m_incoming, &terminator);
        if (end < 0) {
            // Keeps a header that never ends from filling memory.
            if (m_incoming.size() > MaxHeaderSize)
                _finish(true, QStringLiteral("The answer's header is larger than %1 bytes").arg(MaxHeaderSize));
            return false;
        }
        ZuHttpResponseHeader header;
        if (!header.parse(m_incoming.left(end))) {
            _finish(true, QStringLiteral("The answer is not HTTP"));
            return false;
        }
        m_incoming.remove(0, end + terminator);
        // Interim answers (100 Continue) are followed by the real one.
        if (header.statusCode() >= 100 && header.statusCode() < 200)
            continue;

        m_headDone = true;
        const int status = header.statusCode();
        // These two statuses have no body, whatever their fields say. Chunked coding is tested
        // before Content-Length because it takes precedence in HTTP.
        if (status == 204 || status == 304) {
            m_bodyMode = BodyMode::None;
        } else if (header.value(QStringLiteral("Transfer-Encoding")).contains(QLatin1String("chunked"), Qt::CaseInsensitive)) {
            m_bodyMode = BodyMode::Chunked;
        } else if (header.hasKey(QStringLiteral("Content-Length"))) {
            bool ok = false;
            m_contentLength = header.value(QStringLiteral("Content-Length")).toLongLong(&ok);
            if (!ok || m_contentLength < 0) {
                _finish(true, QStringLiteral("The answer has an invalid Content-Length"));
                return false;
            }
            if (m_contentLength > m_maxResponseSize) {
                _finish(true, QStringLiteral("The answer is larger than %1 bytes").arg(m_maxResponseSize));
                return false;
            }
            m_bodyMode = m_contentLength == 0 ? BodyMode::None : BodyMode::Length;
        } else {
            m_bodyMode = BodyMode::UntilClose;
        }
        const int id = m_currentId;
        emit responseHeaderReceived(id, header);
        // A receiver may have aborted the request.
        return m_currentId == id;
    }
}

bool ZuHttpClient::_consumeChunks()
{
    // For "5\r\nhello\r\n0\r\n" m_chunkLeft becomes 5, counts down to 0, turns into
    // ExpectChunkEnd, drops the rest of that line, returns to ExpectChunkSize and ends at size 0.
    // The state is a member, so the data may be split between reads at any point.
    for (;;) {
        if (m_chunkLeft == ExpectChunkSize || m_chunkLeft == ExpectChunkEnd) {
            const int lineEnd = m_incoming.indexOf('\n');
            if (lineEnd < 0) {
                if (m_incoming.size() > MaxChunkLine) {
                    _finish(true, QStringLiteral("The answer has an invalid chunk"));
                    return true;
                }
                return false;
            }
            QByteArray line = m_incoming.left(lineEnd).trimmed();
            m_incoming.remove(0, lineEnd + 1);
            if (m_chunkLeft == ExpectChunkEnd) {
                m_chunkLeft = ExpectChunkSize;
                continue;
            }
            // The size is hexadecimal and anything after a semicolon is ignored: "1a;x=1" gives
            // 26.
            const int extension = line.indexOf(';');
            if (extension >= 0)
                line.truncate(extension);
            bool ok = false;
            const qint64 size = line.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                _finish(true, QStringLiteral("The answer has an invalid chunk"));
                return true;
            }
            if (size == 0) {
                // Trailer fields, if any, are not needed.
                _finish(false);
                return true;
            }
            // Checked on the announced size, before the chunk's data is collected.
            if (m_body.size() + size > m_maxResponseSize) {
                _finish(true, QStringLiteral("The answer is larger than %1 bytes").arg(m_maxResponseSize));
                return true;
            }
            m_chunkLeft = size;
        }
        if (m_incoming.isEmpty())
            return false;
        const int take = int(qMin<qint64>(m_chunkLeft, m_incoming.size()));
        m_body += m_incoming.left(take);
        m_incoming.remove(0, take);
        m_chunkLeft -= take;
        if (m_chunkLeft == 0)
            m_chunkLeft = ExpectChunkEnd;
    }
}

int ZuHttpClient::_tearDown()
{
    // m_currentId is cleared before the socket is dropped, so the handlers see no running
    // exchange. m_body is left alone, since a successful _finish still offers it to the reader.
    const int id = m_currentId;
    m_currentId = 0;
    m_timer.stop();
    _dropSocket();
    m_incoming.clear();
    m_request.clear();
    return id;
}

void ZuHttpClient::_finish(bool error, const QString &text)
{
    // Everything is torn down before the signal, so a receiver may start the next request from its
    // slot; nothing here touches the members after the emit.
    const int id = _tearDown();
    m_errorString = text;
    if (error)
        m_body.clear();
    emit requestFinished(id, error);
}

void ZuHttpClient::_failLater(int id, const QString &text)
{
    // Queued, so the caller has the returned id before the report arrives. With this as context,
    // the report is discarded if the client is destroyed first.
    QMetaObject::invokeMethod(this, [this, id, text]() {
        m_errorString = text;
        emit requestFinished(id, true);
    }, Qt::QueuedConnection);
}

void ZuHttpClient::_dropSocket()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    // The member is cleared and the signals are cut before abort, which could otherwise call
    // _onClosed again. Deletion is deferred because this can run inside one of the socket's own
    // signals.
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
