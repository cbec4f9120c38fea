#include "HttpConnection.h"

#include "ZuLog.h"

#include <QSslCertificate>
#include <QSslError>
#include <QSslSocket>
#include <QStringList>
#include <QTcpSocket>

#include <algorithm>
#include <cstring>
#include <limits>

namespace zuft {

namespace {

// A head longer than this is no answer of a file server; the trailers of a chunked body are held
// to the same.
constexpr int MaxHeadBytes = 64 * 1024;
// What is read at once outside a body whose length is known.
constexpr int ReadChunk = 64 * 1024;

bool HasToken(const QByteArray &value, const char *token)
{
    for (const QByteArray &part : value.split(',')) {
        if (part.trimmed().toLower() == token)
            return true;
    }
    return false;
}

// The codings a header's values name (comma-separated, repeated headers joined), in lower case.
QList<QByteArray> Codings(const QByteArray &values)
{
    QList<QByteArray> codings;
    for (const QByteArray &part : values.split(',')) {
        const QByteArray coding = part.trimmed().toLower();
        if (!coding.isEmpty())
            codings.append(coding);
    }
    return codings;
}

// 1*DIGIT, within 63 bits.
bool ParseDecimal(const QByteArray &text, qint64 *value)
{
    if (text.isEmpty())
        return false;
    qint64 number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || number > (std::numeric_limits<qint64>::max() - (c - '0')) / 10)
            return false;
        number = number * 10 + (c - '0');
    }
    *value = number;
    return true;
}

// The size a chunk-size line gives (hexadecimal, within 63 bits, then nothing or spaces and
// extensions after ";"), or -1.
qint64 ChunkSize(const char *line, int length)
{
    int i = 0;
    while (i < length && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    const int digits = i;
    qint64 size = 0;
    for (; i < length; ++i) {
        const char c = line[i];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            break;
        if (size > std::numeric_limits<qint64>::max() >> 4)
            return -1;
        size = size * 16 + digit;
    }
    if (i == digits)
        return -1;
    while (i < length && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return i == length || line[i] == ';' ? size : -1;
}

// A CR that does not end a line, or a NUL: the head cannot be taken as the lines it seems to
// hold (a value with a CR would reach the next request's If-Range, and a proxy may read it as a
// line end).
bool HasStrayControl(const char *head, int length)
{
    const char *const end = head + length;
    for (const char *at = head; at < end; ++at) {
        at = static_cast<const char *>(std::memchr(at, '\r', std::size_t(end - at)));
        if (!at)
            break;
        if (at + 1 == end || at[1] != '\n')
            return true;
    }
    return std::memchr(head, '\0', std::size_t(length)) != nullptr;
}

// Why an answer's framing cannot be taken, or null; chunked tells whether its body comes in
// chunks.
const char *FramingFault(bool lengthValid, bool hasLength, const QByteArray &transferEncoding,
                         const QByteArray &contentEncoding, bool *chunked)
{
    if (!lengthValid)
        return "a Content-Length that is not one decimal number";
    const QList<QByteArray> transfer = Codings(transferEncoding);
    if (!transfer.isEmpty() && transfer != QList<QByteArray>{"chunked"})
        return "a transfer coding other than chunked";
    *chunked = !transfer.isEmpty();
    // Two lengths of one body: whoever passed the answer on may have read it by the other one.
    if (*chunked && hasLength)
        return "chunks and a Content-Length";
    // Bodies are taken as the file's bytes: a content coding would have to be undone first.
    for (const QByteArray &coding : Codings(contentEncoding)) {
        if (coding != "identity")
            return "a content coding other than identity";
    }
    return nullptr;
}

} // namespace

HttpConnection::HttpConnection(const Endpoint &endpoint, int inactivityMs,
                               std::function<void(HttpExchange *)> done,
                               std::function<void(HttpExchange *)> resend)
    : _done(std::move(done)), _resend(std::move(resend)), _secure(endpoint.secure),
      // Named in every log line: the socket knows no peer before it is connected (nor after a
      // refusal).
      _peer((endpoint.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + endpoint.host + QLatin1Char(']')
                                                      : endpoint.host)
            + QLatin1Char(':') + QString::number(endpoint.port))
{
    // Kept for the connection's life: emptying it keeps the memory (capacity reserved).
    _buffer.reserve(2 * ReadChunk);
    if (endpoint.secure)
        _socket = std::make_unique<QSslSocket>();
    else
        _socket = std::make_unique<QTcpSocket>();
    _socket->setProxy(endpoint.socketProxy);
    QTcpSocket *const socket = _socket.get();
    connect(socket, &QAbstractSocket::connected, this, [this, socket] {
        // Requests are small and each is awaited: none waits for the one before to be answered.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!_secure)
            ready();
    });
    if (endpoint.secure) {
        auto *const secureSocket = static_cast<QSslSocket *>(socket);
        connect(secureSocket, &QSslSocket::encrypted, this, &HttpConnection::ready);
        // Qt names a refused certificate only here; the handshake's own error says "Unknown error".
        connect(secureSocket, qOverload<const QList<QSslError> &>(&QSslSocket::sslErrors), this,
                [this](const QList<QSslError> &errors) {
                    QStringList texts;
                    for (const QSslError &error : errors) {
                        const QSslCertificate certificate = error.certificate();
                        texts << (certificate.isNull() ? error.errorString()
                                                       : QStringLiteral("%1 (certificate of \"%2\")")
                                                             .arg(error.errorString(), certificate.subjectDisplayName()));
                    }
                    _certificateRefusal = texts.join(QStringLiteral("; "));
                });
    }
    connect(socket, &QAbstractSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(socket, &QAbstractSocket::errorOccurred, this, &HttpConnection::onSocketError);
    connect(socket, &QAbstractSocket::disconnected, this, &HttpConnection::onDisconnected);
    _inactivity.setSingleShot(true);
    _inactivity.setInterval(std::max(0, inactivityMs));
    if (inactivityMs > 0)
        connect(&_inactivity, &QTimer::timeout, this, [this] {
            ZU_LOG(zulog::KindError, "nothing received from %s for %d ms",
                   qUtf8Printable(_peer), _inactivity.interval());
            shutDown(QNetworkReply::OperationCanceledError);
        });
    // Unbuffered, a plain socket reads straight into the answers; TLS has a buffer of its own.
    if (endpoint.secure)
        static_cast<QSslSocket *>(socket)->connectToHostEncrypted(endpoint.host, endpoint.port);
    else
        socket->connectToHost(endpoint.host, endpoint.port, QIODevice::ReadWrite | QIODevice::Unbuffered);
}

HttpConnection::~HttpConnection()
{
    _closed = true;
    if (_socket) {
        _socket->disconnect(this);
        _socket->abort();
    }
}

void HttpConnection::Send(HttpExchange *exchange)
{
    exchange->sent = HttpExchange::Clock::now();
    // A connection that failed as it was made fails what it is given.
    if (_closed)
        return fail(exchange, _closeError);
    _sent.push_back(exchange);
    if (_sent.size() == 1)
        restartInactivity();
    // Written once the connection is up (and encrypted), in the order sent.
    if (_ready)
        write(exchange->request);
    else
        _unwritten += exchange->request;
}

void HttpConnection::ready()
{
    _ready = true;
    const QByteArray unwritten = std::move(_unwritten);
    _unwritten.clear();
    if (!unwritten.isEmpty())
        write(unwritten);
}

void HttpConnection::write(const QByteArray &bytes)
{
    // An unbuffered socket tells a server that has closed only here, by failing the write.
    if (_socket->write(bytes) < 0)
        endOfStream();
}

void HttpConnection::Drop(HttpExchange *exchange, QNetworkReply::NetworkError error)
{
    const auto at = std::find(_sent.begin(), _sent.end(), exchange);
    if (at == _sent.end())
        return;
    _sent.erase(at);
    // Whatever was under way on the connection is cut off with it: every other request begins
    // again, from its head, on another connection.
    for (HttpExchange *other : _sent) {
        other->status = 0;
        other->received = 0;
        other->body.clear();
    }
    _answered = std::max(_answered, 1);
    _phase = Phase::Head;
    _buffer.resize(0);
    _at = 0;
    _searched = 0;
    _interim = 0;
    fail(exchange, error);
    shutDown(QNetworkReply::RemoteHostClosedError);
}

void HttpConnection::onReadyRead()
{
    // A plain socket is read straight from the system, which a server that keeps sending keeps
    // full: a bounded amount at a time leaves the thread to its timers (the inactivity time-out,
    // the requests' deadlines), and the socket tells of the rest again. A TLS socket hands over
    // what it decrypted on this turn of the event loop and no more.
    readArrived(_secure ? std::numeric_limits<qint64>::max() : ReadBudget);
}

void HttpConnection::readArrived(qint64 budget)
{
    if (!_sent.empty())
        restartInactivity();
    while (!_closed && budget > 0) {
        qint64 got;
        if (_phase == Phase::Body && _at >= _buffer.size() && !_sent.empty()) {
            // The body goes straight from the socket into the exchange.
            HttpExchange *const front = _sent.front();
            if (qint64(front->body.size()) == front->received)
                growBody(*front);
            got = _socket->read(reinterpret_cast<char *>(front->body.data()) + front->received,
                                qint64(front->body.size()) - front->received);
            if (got > 0) {
                front->received += got;
                _remaining -= got;
                if (_remaining == 0)
                    completeFront();
            }
        } else {
            if (_at >= _buffer.size()) {
                _buffer.resize(0);
                _at = 0;
                _searched = 0;
            } else if (_at > 0) {
                _buffer.remove(0, _at);
                _searched = std::max(0, _searched - _at);
                _at = 0;
            }
            const int had = _buffer.size();
            _buffer.resize(had + ReadChunk);
            got = _socket->read(_buffer.data() + had, ReadChunk);
            _buffer.resize(had + int(std::max<qint64>(0, got)));
            if (got > 0)
                consume();
        }
        if (got == 0)
            break;
        if (got < 0) {
            // An unbuffered socket finds the server's close here.
            if (_socket->state() != QAbstractSocket::ConnectedState)
                endOfStream();
            break;
        }
        budget -= got;
    }
}

void HttpConnection::growBody(HttpExchange &front)
{
    // Room for the next read, at most the rest of the body; the capacity doubles, so the bytes
    // already there are moved a few times only, and what is reserved is touched only by the bytes
    // read into it.
    std::vector<std::uint8_t> &body = front.body;
    const std::size_t wanted = std::size_t(front.received + std::min(_remaining, ReadBudget));
    if (wanted > body.capacity())
        body.reserve(std::max(wanted, 2 * body.capacity()));
    body.resize(wanted);
}

void HttpConnection::consume()
{
    while (!_closed && _at < _buffer.size()) {
        if (_sent.empty()) {
            ZU_LOG(zulog::KindError, "%s sent bytes nobody asked for",
                   qUtf8Printable(_peer));
            return shutDown(QNetworkReply::ProtocolFailure);
        }
        switch (_phase) {
        case Phase::Head: {
            const int end = itemEnd("\r\n\r\n", MaxHeadBytes, "the head of an answer is too long");
            if (end < 0 || !parseHead(end))
                return;
            break;
        }
        case Phase::Body:
        case Phase::ChunkData: {
            const qint64 n = std::min<qint64>(_remaining, _buffer.size() - _at);
            deliver(_buffer.constData() + _at, n);
            _at += int(n);
            _remaining -= n;
            if (_remaining == 0 && !_closed) {
                if (_phase == Phase::Body)
                    completeFront();
                else
                    _phase = Phase::ChunkEnd;
            }
            break;
        }
        case Phase::ChunkSize: {
            const int end = itemEnd("\r\n", MaxLineBytes, "a chunk-size line is too long");
            if (end < 0)
                return;
            const qint64 size = ChunkSize(_buffer.constData() + _at, end - _at);
            if (size < 0)
                return refuse("a chunk-size line gives no size");
            _at = end + 2;
            if (size > 0) {
                _remaining = size;
                _phase = Phase::ChunkData;
            } else {
                _phase = Phase::Trailers;
            }
            break;
        }
        case Phase::ChunkEnd: {
            // A chunk's data ends with CRLF, and nothing comes before it.
            const char *const at = _buffer.constData() + _at;
            const int have = _buffer.size() - _at;
            if (at[0] != '\r' || (have > 1 && at[1] != '\n'))
                return refuse("a chunk holds more bytes than its size");
            if (have < 2)
                return;
            _at += 2;
            _phase = Phase::ChunkSize;
            break;
        }
        case Phase::Trailers: {
            // The trailer fields, if any, end with an empty line; they are not used.
            if (_buffer.size() - _at < 2)
                return;
            if (_buffer.at(_at) == '\r' && _buffer.at(_at + 1) == '\n') {
                _at += 2;
            } else {
                const int end = itemEnd("\r\n\r\n", MaxHeadBytes, "the trailers of an answer are too long");
                if (end < 0)
                    return;
                _at = end + 4;
            }
            completeFront();
            break;
        }
        case Phase::UntilClose:
            deliver(_buffer.constData() + _at, _buffer.size() - _at);
            _at = _buffer.size();
            break;
        }
    }
}

int HttpConnection::itemEnd(const char *pattern, int most, const char *tooLong)
{
    // What was searched is not searched again, but for a pattern cut by the end of the buffer.
    const int length = int(std::strlen(pattern));
    const int found = _buffer.indexOf(pattern, std::max(_at, _searched - (length - 1)));
    _searched = found < 0 ? _buffer.size() : found;
    if ((found < 0 ? _buffer.size() : found) - _at > most) {
        refuse(tooLong);
        return -1;
    }
    return found;
}

bool HttpConnection::parseHead(int end)
{
    const char *const text = _buffer.constData() + _at;
    const int length = end - _at;
    if (HasStrayControl(text, length)) {
        refuse("a CR or NUL inside the head of an answer");
        return false;
    }
    const QList<QByteArray> lines = QByteArray(text, length).split('\n');
    _at = end + 4;
    const QByteArray statusLine = lines.value(0).trimmed();
    const QList<QByteArray> parts = statusLine.split(' ');
    bool ok = false;
    const int status = parts.value(1).toInt(&ok);
    if (!statusLine.startsWith("HTTP/1.") || !ok) {
        shutDown(QNetworkReply::ProtocolFailure);
        return false;
    }
    // An interim answer: the real one follows.
    if (status >= 100 && status < 200) {
        if (++_interim <= MaxInterimAnswers)
            return true;
        refuse("too many interim answers");
        return false;
    }
    _interim = 0;
    HttpExchange *const front = _sent.front();
    front->status = status;
    front->contentLength = -1;
    bool lengthValid = true;
    QByteArray connection, transferEncoding, contentEncoding;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            // Repeated, it must say the same each time.
            for (const QByteArray &part : value.split(',')) {
                qint64 n = -1;
                if (!ParseDecimal(part.trimmed(), &n)
                    || (front->contentLength >= 0 && n != front->contentLength))
                    lengthValid = false;
                else
                    front->contentLength = n;
            }
        } else if (name == "content-range") {
            front->contentRange = value;
        } else if (name == "etag") {
            front->etag = value;
        } else if (name == "last-modified") {
            front->lastModified = value;
        } else if (name == "connection" || name == "proxy-connection") {
            connection += ',' + value;
        } else if (name == "transfer-encoding") {
            transferEncoding += ',' + value;
        } else if (name == "content-encoding") {
            contentEncoding += ',' + value;
        }
    }
    if (!lengthValid)
        front->contentLength = -1;
    const bool http10 = statusLine.startsWith("HTTP/1.0");
    front->closes = HasToken(connection, "close") || (http10 && !HasToken(connection, "keep-alive"));
    if (front->checkHead)
        front->checkHead(*front);
    if (front->error != QNetworkReply::NoError) {
        // The rest of this answer cannot be told from the next one: the connection goes.
        shutDown(front->error);
        return false;
    }
    const bool bodiless = front->head || status == 204 || status == 304;
    bool chunked = false;
    // A bodiless answer's transfer codings frame nothing.
    const QByteArray bodyCodings = bodiless ? QByteArray() : transferEncoding;
    if (const char *fault = FramingFault(lengthValid, front->contentLength >= 0, bodyCodings,
                                         contentEncoding, &chunked)) {
        refuse(fault);
        return false;
    }
    if (bodiless) {
        completeFront();
        return true;
    }
    if (chunked) {
        _phase = Phase::ChunkSize;
    } else if (front->contentLength >= 0) {
        if (front->contentLength > front->bodyLimit) {
            ZU_LOG(zulog::KindError, "%s answers %lld bytes where at most %lld were asked",
                   qUtf8Printable(_peer), static_cast<long long>(front->contentLength),
                   static_cast<long long>(front->bodyLimit));
            shutDown(QNetworkReply::ProtocolFailure);
            return false;
        }
        // The body grows as its bytes come, not to what the head claims: a block fits the
        // buffer at once, a longer body (the rest of a file) grows a read at a time.
        front->body.resize(std::size_t(
            std::min(front->contentLength, std::max<qint64>(qint64(front->body.size()), ReadBudget))));
        _remaining = front->contentLength;
        _phase = Phase::Body;
        if (_remaining == 0)
            completeFront();
    } else {
        _phase = Phase::UntilClose;
    }
    return true;
}

void HttpConnection::refuse(const char *why)
{
    ZU_LOG(zulog::KindError, "%s: %s", qUtf8Printable(_peer), why);
    shutDown(QNetworkReply::ProtocolFailure);
}

void HttpConnection::deliver(const char *bytes, qint64 n)
{
    HttpExchange *const front = _sent.front();
    if (front->received + n > front->bodyLimit) {
        ZU_LOG(zulog::KindError, "%s sends more bytes than asked",
               qUtf8Printable(_peer));
        return shutDown(QNetworkReply::ProtocolFailure);
    }
    if (qint64(front->body.size()) < front->received + n)
        front->body.resize(std::size_t(front->received + n));
    std::memcpy(front->body.data() + front->received, bytes, std::size_t(n));
    front->received += n;
}

void HttpConnection::completeFront()
{
    HttpExchange *const front = _sent.front();
    _sent.pop_front();
    _phase = Phase::Head;
    ++_answered;
    if (front->contentLength < 0 || front->head)
        front->body.resize(std::size_t(front->received));
    front->done = true;
    front->answered = HttpExchange::Clock::now();
    if (!front->closes)
        _keepsAlive = true;
    if (_sent.empty())
        _inactivity.stop();
    // A server that closes after this answer: the connection is gone before anyone hears of the
    // answer, so that nothing more is sent on it.
    if (front->closes)
        shutDown(QNetworkReply::RemoteHostClosedError);
    _done(front);
}

void HttpConnection::onSocketError(QAbstractSocket::SocketError error)
{
    // A server that closes after its answers is no error; one that closes in the middle is.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return onDisconnected();
    const bool handshake = error == QAbstractSocket::SslHandshakeFailedError;
    const QString why = handshake && !_certificateRefusal.isEmpty() ? _certificateRefusal : _socket->errorString();
    ZU_LOG(zulog::KindError, "connection to %s: %s%s", qUtf8Printable(_peer),
           handshake ? "SSL handshake failed: " : "", qUtf8Printable(why));
    shutDown(networkError(error));
}

void HttpConnection::onDisconnected()
{
    if (_closed)
        return;
    // What arrived before the end is read first, all of it.
    readArrived(std::numeric_limits<qint64>::max());
    endOfStream();
}

void HttpConnection::endOfStream()
{
    if (_closed)
        return;
    // An answer that lasts until the close ends here.
    if (_phase == Phase::UntilClose && !_sent.empty())
        completeFront();
    shutDown(QNetworkReply::RemoteHostClosedError);
}

void HttpConnection::shutDown(QNetworkReply::NetworkError error)
{
    if (_closed)
        return;
    _closed = true;
    _closeError = error;
    _inactivity.stop();
    _socket->disconnect(this);
    _socket->abort();
    std::deque<HttpExchange *> unanswered;
    unanswered.swap(_sent);
    for (std::size_t i = 0; i < unanswered.size(); ++i) {
        HttpExchange *const exchange = unanswered[i];
        // The first one was being answered; the others were not begun. A request that a
        // reused connection never began to answer goes out again.
        const bool begun = i == 0 && (exchange->status != 0 || _at < _buffer.size());
        if (!begun && _answered > 0 && exchange->resent < MaxResends) {
            ++exchange->resent;
            _resend(exchange);
        } else {
            fail(exchange, error);
        }
    }
}

void HttpConnection::fail(HttpExchange *exchange, QNetworkReply::NetworkError error)
{
    if (exchange->error == QNetworkReply::NoError)
        exchange->error = error;
    exchange->done = true;
    exchange->answered = HttpExchange::Clock::now();
    _done(exchange);
}

void HttpConnection::restartInactivity()
{
    if (_inactivity.interval() > 0)
        _inactivity.start();
}

QNetworkReply::NetworkError HttpConnection::networkError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyConnectionRefusedError:
        return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError:
        return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyNotFoundError:
        return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return QNetworkReply::ProxyTimeoutError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace zuft
