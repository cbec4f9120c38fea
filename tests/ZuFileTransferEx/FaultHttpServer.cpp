/*
 * Serves a byte array over HTTP from its own thread and spoils the answers in one way fixed at
 * construction. A request collects in _pending until its empty line arrives; readRequest() logs
 * it, answer() builds the reply as plain bytes plus an optional endless piece, and the reply goes
 * out at once or through trickle(), dribble() or stream(). The sockets, _pending, _streaming,
 * _gets and _sampled are used on the server's thread alone. The request log, the close count and
 * the memory readings are shared with the getters, so _mutex guards them.
 */
#include "FaultHttpServer.h"

#include "HttpServerSupport.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray Status(int code, const char *reason, const QList<QByteArray> &headers)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reason + "\r\n";
    // Each entry is a whole "Name: value" line without its CRLF and goes out unchecked, which is
    // what lets CrInEtag put a bare CR inside one.
    for (const QByteArray &header : headers)
        head += header + "\r\n";
    return head + "\r\n";
}

// Two complete heads, each ended by its own empty line, so the final status line is only found in
// the third head.
const QByteArray Interim("HTTP/1.1 100 Continue\r\n\r\n"
                         "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n");

// body in chunks of at most 400 bytes, each followed by overrun before its CRLF; decorated: sizes
// in upper case, with extensions, and trailer fields after the last chunk.
QByteArray Chunks(const QByteArray &body, bool decorated, const QByteArray &overrun = QByteArray())
{
    QByteArray chunks;
    // A body of 1000 bytes becomes pieces of 400, 400 and 200 with the sizes 190, 190 and c8 (C8
    // when decorated). An empty body skips the loop and yields just the last chunk.
    for (int at = 0; at < body.size(); at += 400) {
        const QByteArray piece = body.mid(at, 400);
        // The size counts the piece alone, so a non-empty overrun sits where the client expects
        // the CRLF.
        const QByteArray size = QByteArray::number(piece.size(), 16);
        chunks += decorated ? size.toUpper() + " ;name=\"a b\";flag" : size;
        chunks += "\r\n" + piece + overrun + "\r\n";
    }
    return chunks + (decorated ? "0 ;last\r\nX-Checksum: none\r\nX-Other: 1\r\n\r\n" : "0\r\n\r\n");
}

} // namespace

FaultHttpServer::FaultHttpServer(const QByteArray &content, Fault fault)
    : _content(content), _fault(fault), _context(std::make_unique<QObject>())
{
    // Calls invoked on _context run in the thread it lives in, so it has to move before the first
    // call below.
    _context->moveToThread(&_thread);
    _thread.start();
    // Blocks until startListening() has run, so _port is set before a caller can ask for
    // BaseUrl().
    QMetaObject::invokeMethod(_context.get(), [this] { startListening(); }, Qt::BlockingQueuedConnection);
}

FaultHttpServer::~FaultHttpServer()
{
    QMetaObject::invokeMethod(
        _context.get(), [this] { qDeleteAll(_context->children()); }, Qt::BlockingQueuedConnection);
    // Quits only now because the blocking call above needs the thread's event loop to be running.
    _thread.quit();
    _thread.wait();
}

QString FaultHttpServer::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(_port.load());
}

QStringList FaultHttpServer::Requests() const
{
    QMutexLocker locker(&_mutex);
    return _requests;
}

int FaultHttpServer::ClosedWhileStreaming() const
{
    QMutexLocker locker(&_mutex);
    return _closedWhileStreaming;
}

qint64 FaultHttpServer::MemoryGrowthWhileStreaming() const
{
    QMutexLocker locker(&_mutex);
    // _memoryBefore stays at -1 until stream() takes the first reading, and -1 must not enter the
    // subtraction.
    return _memoryBefore < 0 ? 0 : std::max<qint64>(0, _memoryPeak - _memoryBefore);
}

void FaultHttpServer::startListening()
{
    auto *server = new QTcpServer(_context.get());
    // Port 0 lets the system pick a free port, so several servers can run side by side; the next
    // line reads back which one it was.
    server->listen(QHostAddress::LocalHost, 0);
    _port = server->serverPort();
    QObject::connect(server, &QTcpServer::newConnection, server, [this, server] {
        // One newConnection signal can stand for several waiting connections, hence the loop.
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            socket->setParent(_context.get());
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { readRequest(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                // The key is a pointer: without this, a later socket at the same address would
                // start with the leftover bytes of this one.
                _pending.remove(socket);
                // True only if the answer was still streaming. When StreamMs runs out, stream()
                // takes the socket out of the set before it disconnects, so that ending is not
                // counted as a close by the client.
                if (_streaming.remove(socket)) {
                    sampleMemory();
                    QMutexLocker locker(&_mutex);
                    ++_closedWhileStreaming;
                }
                socket->deleteLater();
            });
        }
    });
}

void FaultHttpServer::readRequest(QTcpSocket *socket)
{
    // A reference into the hash, so a head that arrives over several reads keeps growing. It must
    // not be used once the answer is being written, because the disconnected handler removes the
    // entry.
    QByteArray &pending = _pending[socket];
    pending += socket->readAll();
    const int end = pending.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QByteArray request = pending.left(end);
    pending.remove(0, end + 4);
    // The request "GET /a HTTP/1.1" gives "GET". The path is never looked at, so every URL gets
    // the same answer.
    const QByteArray method = request.left(request.indexOf(' '));
    const QByteArray range = fttest::RequestHeader(request, "Range");
    {
        // The lock ends with this block: stream() and sampleMemory() take the same non-recursive
        // mutex further down, and holding it here would deadlock.
        QMutexLocker locker(&_mutex);
        _requests.append(QString::fromLatin1(method + ' ' + range));
    }
    const Answer response = answer(method, range, fttest::RequestHeader(request, "If-Range"));
    // A HEAD under Trickles or InPieces skips these branches and is written in one go below.
    if (_fault == Trickles && method == "GET")
        return trickle(socket, response.bytes);
    if (!response.endless.isEmpty())
        return stream(socket, response);
    if (_fault == InPieces && method == "GET")
        return dribble(socket, response.bytes);
    // The write only fills the socket's buffer; disconnectFromHost() closes after that buffer has
    // been sent, so the answer is not cut off.
    socket->write(response.bytes);
    if (!response.keepOpen)
        socket->disconnectFromHost();
}

void FaultHttpServer::trickle(QTcpSocket *socket, const QByteArray &answer)
{
    // Index of the first body byte. The first empty line is the right one because a Trickles
    // answer has no interim heads before it.
    const int bodyStart = answer.indexOf("\r\n\r\n") + 4;
    socket->write(answer.left(bodyStart));
    // The socket owns the timer, so a client that leaves early ends the ticking when the socket is
    // deleted.
    auto *timer = new QTimer(socket);
    // Shared because the position has to outlive this call. It counts from the start of the
    // answer: a body of 10 bytes ends at about 1.0 s, and the tick after that closes the
    // connection.
    auto sent = std::make_shared<int>(bodyStart);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, answer, sent] {
        if (*sent >= answer.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(answer.mid((*sent)++, 1));
    });
    timer->start(100);
}

void FaultHttpServer::dribble(QTcpSocket *socket, const QByteArray &answer)
{
    // Turns off the merging of small writes, which could otherwise join the three-byte pieces into
    // larger segments.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto sent = std::make_shared<int>(0);
    // An answer of 7 bytes goes out as 3, 3 and 1; the following call finds the position at 9 and
    // closes.
    auto next = [socket, answer, sent] {
        if (*sent >= answer.size())
            return socket->disconnectFromHost();
        socket->write(answer.mid(*sent, 3));
        *sent += 3;
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, next);
    // The first piece has to be written by hand, since bytesWritten fires only after something was
    // sent.
    next();
}

void FaultHttpServer::stream(QTcpSocket *socket, const Answer &answer)
{
    // Whole copies of the endless piece, so that repeating the block never breaks a line or chunk.
    // The 6 bytes of "1\r\nx\r\n" give a block of 65538 bytes.
    QByteArray block;
    while (block.size() < 64 * 1024)
        block += answer.endless;
    {
        QMutexLocker locker(&_mutex);
        // Only the first endless answer sets the baseline; later ones are measured against it too.
        if (_memoryBefore < 0)
            _memoryBefore = _memoryPeak = fttest::ResidentBytes();
    }
    // Must come before feed() runs, which returns at once for a socket that is not in the set.
    _streaming.insert(socket);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto feed = [this, socket, block, clock] {
        // bytesWritten still fires while the buffer drains after disconnectFromHost(), and nothing
        // more may be added then.
        if (!_streaming.contains(socket))
            return;
        if (clock->elapsed() > StreamMs) {
            _streaming.remove(socket);
            socket->disconnectFromHost();
            return;
        }
        sampleMemory();
        // Tops the buffer up to at least two blocks and always below three. More would raise the
        // resident memory of the process, which is the very figure being measured.
        while (socket->bytesToWrite() < 2 * block.size())
            socket->write(block);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    socket->write(answer.bytes);
    feed();
}

void FaultHttpServer::sampleMemory()
{
    // Takes at most one reading every 5 ms, since this is called on every feed. The clock is
    // invalid until the first reading, which therefore always happens.
    if (_sampled.isValid() && _sampled.elapsed() < 5)
        return;
    _sampled.start();
    const qint64 resident = fttest::ResidentBytes();
    QMutexLocker locker(&_mutex);
    _memoryPeak = std::max(_memoryPeak, resident);
}

FaultHttpServer::Answer FaultHttpServer::answer(const QByteArray &method, const QByteArray &range,
                                                 const QByteArray &ifRange)
{
    // StreamsForever only claims this length; the bytes in _content stay as they are.
    const qint64 size = _fault == StreamsForever ? qint64(1) << 40 : _content.size();
    const QByteArray length = "Content-Length: " + QByteArray::number(size);
    QByteArray etag = _fault == CrInEtag ? "ETag: \"v1\"\rX-Injected: 1" : "ETag: \"v1\"";
    const QList<QByteArray> common{"Connection: close", "Accept-Ranges: bytes"};
    Answer reply;

    // Apart from the redirect, the missing length and the altered ETag, a HEAD is answered
    // normally, so the other faults first show in the GET.
    if (method == "HEAD") {
        if (_fault == RedirectsHead) {
            reply.bytes = Status(301, "Moved", common + QList<QByteArray>{"Location: /elsewhere", "Content-Length: 0"});
            return reply;
        }
        QList<QByteArray> headers = common + QList<QByteArray>{etag};
        if (_fault != NoLength)
            headers.append(length);
        reply.bytes = Status(200, "OK", headers);
        return reply;
    }

    // Counted after the HEAD branch, so the HEAD and the first GET both carry "v1" and the second
    // GET is the first to see "v2".
    ++_gets;
    if (_fault == ChangesAfterFirstGet && _gets > 1)
        etag = "ETag: \"v2\"";
    if (_fault == RedirectsGet) {
        reply.bytes = Status(302, "Found", common + QList<QByteArray>{"Location: /elsewhere", "Content-Length: 0"});
        return reply;
    }
    if (_fault == Refuses) {
        reply.bytes = Status(416, "Range Not Satisfiable",
                             common + QList<QByteArray>{"Content-Range: bytes */" + QByteArray::number(size),
                                                        "Content-Length: 0"});
        return reply;
    }
    // An If-Range of "v1" matches the normal ETag and keeps the 206. Once the ETag is "v2" it no
    // longer matches, and the whole file is sent with a 200.
    const bool whole = _fault == IgnoresRange || _fault == NoLength
                       || (!ifRange.isEmpty() && "ETag: " + ifRange != etag);
    if (whole) {
        QList<QByteArray> headers = common + QList<QByteArray>{etag};
        // Under NoLength only the closing of the connection marks the end of the body.
        if (_fault != NoLength)
            headers.append(length);
        reply.bytes = Status(200, "OK", headers) + _content;
        return reply;
    }
    if (_fault == InterimFlood) {
        reply.endless = "HTTP/1.1 100 Continue\r\n\r\n";
        return reply;
    }
    if (_fault == EndlessHead) {
        // Status() is avoided here because it would add the empty line that must never come.
        reply.bytes = "HTTP/1.1 206 Partial Content\r\n" + etag + "\r\n";
        reply.endless = "X-Filler: " + QByteArray(100, 'a') + "\r\n";
        return reply;
    }

    // "bytes=first-last", the last position cut at the end of the file.
    const QByteArray positions = range.mid(range.indexOf('=') + 1);
    // With 150 bytes of content, "bytes=100-199" gives first 100 and last 149, so 50 bytes and
    // "bytes 100-149/150". Both positions must be present, as an empty one reads as 0.
    qint64 first = positions.left(positions.indexOf('-')).toLongLong();
    const qint64 last = std::min(positions.mid(positions.indexOf('-') + 1).toLongLong(), size - 1);
    // Only the start moves: the example above becomes 101-149 with 49 bytes, so the answer agrees
    // with itself but not with the request.
    if (_fault == RangeElsewhere)
        ++first;
    QByteArray body = _content.mid(int(first), int(last - first + 1));
    const qint64 total = _fault == WrongTotal ? size + 1 : size;
    // Doubled before the headers are built, so Content-Length matches the 100 bytes sent while
    // Content-Range still names 50.
    if (_fault == LongerBody)
        body += body;
    QList<QByteArray> headers = common + QList<QByteArray>{
        etag, "Content-Range: bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                  + QByteArray::number(total)};
    switch (_fault) {
    case Chunked:
    case ChunkedDecorated:
    case InPieces:
    case OversizeChunk:
    case EndlessChunkSize:
    case EndlessChunkEnd:
    case EndlessTrailers:
    case StreamsForever:
        headers.append("Transfer-Encoding: chunked");
        break;
    case ChunkedWithLength:
        headers.append("Transfer-Encoding: chunked");
        headers.append("Content-Length: " + QByteArray::number(body.size()));
        break;
    case NegativeLength:
        headers.append("Content-Length: -" + QByteArray::number(body.size()));
        break;
    case OverflowingLength:
        // This is 2 to the power of 64, one more than an unsigned 64-bit integer holds; a parser
        // that lets it wrap would read 0.
        headers.append("Content-Length: 18446744073709551616");
        break;
    default:
        // Stalls and ShortBody also get the length of the full body here, so the client can tell
        // that bytes are missing.
        headers.append("Content-Length: " + QByteArray::number(body.size()));
        break;
    }
    // Just the label changes; the bytes are not compressed.
    if (_fault == GzipBody)
        headers.append("Content-Encoding: gzip");
    if (_fault == GzipChunked)
        headers.append("Transfer-Encoding: gzip, chunked");
    const QByteArray head = Status(206, "Partial Content", headers);
    switch (_fault) {
    case Stalls:
        // Without this readRequest() would close the connection, and the client would see a short
        // body instead of silence.
        reply.keepOpen = true;
        reply.bytes = head + body.left(10);
        break;
    case ShortBody:
        reply.bytes = head + body.left(body.size() / 2);
        break;
    case Chunked:
    case ChunkedWithLength:
        reply.bytes = head + Chunks(body, false);
        break;
    case ChunkedDecorated:
        reply.bytes = head + Chunks(body, true);
        break;
    case OversizeChunk:
        reply.bytes = head + Chunks(body, false, "XYZ");
        break;
    case GzipChunked:
        reply.bytes = head + Chunks(body, false);
        break;
    case InterimAnswers:
        reply.bytes = Interim + head + body;
        break;
    case InPieces:
        reply.bytes = Interim + head + Chunks(body, true);
        break;
    case EndlessChunkSize:
        reply.bytes = head;
        // No CRLF ever follows, so the size line cannot be completed however many zeros arrive.
        reply.endless = "0";
        break;
    case EndlessChunkEnd:
        // The size is correct and all the data is there; the endless "x" then takes the place of
        // the closing CRLF.
        reply.bytes = head + QByteArray::number(body.size(), 16) + "\r\n" + body;
        reply.endless = "x";
        break;
    case EndlessTrailers:
        // The "0" line is the last chunk, so the body is complete and the client is only waiting
        // for the empty line after the trailers.
        reply.bytes = head + QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n";
        reply.endless = "X-Trailer: " + QByteArray(100, 'a') + "\r\n";
        break;
    case StreamsForever:
        reply.bytes = head;
        // Each 6 bytes sent carry one byte of body, and every chunk is well formed, so framing
        // checks alone never end this answer.
        reply.endless = "1\r\nx\r\n";
        break;
    default:
        reply.bytes = head + body;
        break;
    }
    return reply;
}
