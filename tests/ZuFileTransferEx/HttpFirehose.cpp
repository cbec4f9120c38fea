/*
 * Floods a client with a GET body from one background thread, using plain blocking sockets. The
 * constructor opens the listener and starts serve(), which takes one connection at a time and
 * passes it to answer(); a HEAD is answered there, anything else goes on to stream(). Progress
 * reaches the test's thread through atomics instead of a lock. Waits for input are cut into 50 ms
 * polls so that _stopping is noticed, and a blocked send is woken by the destructor through the
 * descriptor kept in _streaming.
 */
#include "HttpFirehose.h"

#include "HttpServerSupport.h"

#include <QList>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 FileLength = qint64(1) << 40;
// Bytes written at once.
constexpr int PieceBytes = 4 * 1024 * 1024;
// Six bytes sent for one byte of body.
const QByteArray OneByteChunk("1\r\nx\r\n");

// Writes all of bytes; false when the peer is gone (or the server stops).
bool SendAll(int socket, const char *bytes, qint64 size)
{
    while (size > 0) {
        // send() may take only part of the data, so the loop moves on by what was accepted.
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could
        // end the whole test process.
        const ssize_t n = ::send(socket, bytes, std::size_t(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= n;
    }
    return true;
}

} // namespace

HttpFirehose::HttpFirehose(Framing framing, qint64 capBytes) : _framing(framing), _cap(capBytes)
{
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is 0, so the system picks one and getsockname() reads it back. If any
    // step fails, _port stays 0.
    if (_listener >= 0 && ::bind(_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::listen(_listener, 8) == 0
        && ::getsockname(_listener, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        _port = ntohs(address.sin_port);
    // Started last, because the thread reads _listener without any lock.
    _thread = std::thread([this] { serve(); });
}

HttpFirehose::~HttpFirehose()
{
    // Set before the shutdown below, so that stream() does not take the failing send for a close
    // by the client.
    _stopping = true;
    const int streaming = _streaming.load();
    if (streaming >= 0)
        ::shutdown(streaming, SHUT_RDWR);
    // The listener is closed only after the join, since serve() polls it until it returns.
    _thread.join();
    if (_listener >= 0)
        ::close(_listener);
}

QString HttpFirehose::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(_port);
}

void HttpFirehose::serve()
{
    // Without a listener the thread ends at once, and the destructor's join still works.
    while (!_stopping && _listener >= 0) {
        pollfd waiting{_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int socket = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        // Runs to the end before the next accept; until then, other clients wait in the listen
        // queue.
        answer(socket);
        ::close(socket);
    }
}

void HttpFirehose::answer(int socket)
{
    QByteArray request;
    char bytes[4096];
    while (!_stopping && !request.contains("\r\n\r\n")) {
        pollfd waiting{socket, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const ssize_t n = ::recv(socket, bytes, sizeof bytes, 0);
        // The peer closed or failed before its request was complete, so there is nothing to
        // answer.
        if (n <= 0)
            return;
        request.append(bytes, int(n));
    }
    const QList<QByteArray> head{"Accept-Ranges: bytes", "ETag: \"v1\""};
    if (request.startsWith("HEAD ")) {
        const QByteArray answer = "HTTP/1.1 200 OK\r\nConnection: close\r\n" + head.join("\r\n")
                                  + "\r\nContent-Length: " + QByteArray::number(FileLength) + "\r\n\r\n";
        SendAll(socket, answer.constData(), answer.size());
        return;
    }
    // "bytes=first-last", the last position cut at the end of the file.
    const QByteArray range = fttest::RequestHeader(request, "range");
    const QByteArray positions = range.mid(range.indexOf('=') + 1);
    // "bytes=0-99" gives first 0 and last 99, and under Length a Content-Length of 100.
    const qint64 first = positions.left(positions.indexOf('-')).toLongLong();
    const qint64 last = std::min(positions.mid(positions.indexOf('-') + 1).toLongLong(), FileLength - 1);
    QByteArray answer = "HTTP/1.1 206 Partial Content\r\n" + head.join("\r\n") + "\r\nContent-Range: bytes "
                        + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                        + QByteArray::number(FileLength) + "\r\n";
    answer += _framing == OneByteChunks ? QByteArray("Transfer-Encoding: chunked")
                                 : "Content-Length: " + QByteArray::number(last - first + 1);
    stream(socket, answer + "\r\n\r\n");
}

void HttpFirehose::stream(int socket, const QByteArray &head)
{
    // 4 MiB divided by 6 gives 699050 whole chunks, or 4194300 bytes, so that no piece ends inside
    // a chunk.
    const QByteArray piece = _framing == OneByteChunks ? OneByteChunk.repeated(PieceBytes / OneByteChunk.size())
                                                       : QByteArray(PieceBytes, 'x');
    // _sent and _cap count body bytes, which for chunks is a sixth of what goes over the socket.
    const qint64 pieceBody = _framing == OneByteChunks ? piece.size() / OneByteChunk.size() : piece.size();
    // A send buffer as large as the system allows: the kernel keeps feeding the client from it
    // while this thread waits for its turn.
    const int sendBuffer = 64 * 1024 * 1024;
    ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    // Read after the piece was built, so the server's own 4 MiB does not count as growth. The peak
    // is set second because MemoryGrowth() takes a peak of 0 or more as the sign that the baseline
    // is there.
    _memoryBefore = fttest::ResidentBytes();
    _memoryPeak = _memoryBefore.load();
    // Published before the first send, so the destructor can wake this thread if that send blocks.
    _streaming = socket;
    bool sent = SendAll(socket, head.constData(), head.size());
    // With chunks the cap can be passed by less than one piece: a cap of 1000000 ends after two
    // pieces, at 1398100.
    while (sent && !_stopping && _sent < _cap) {
        // Whole chunks; a body of known length stops at the cap.
        const qint64 body = _framing == OneByteChunks ? pieceBody : std::min(pieceBody, _cap - _sent);
        sent = SendAll(socket, piece.constData(), _framing == OneByteChunks ? piece.size() : body);
        // A piece that was cut off partway is not counted, so _sent may be lower than what really
        // went out.
        if (sent)
            _sent += body;
        _memoryPeak = std::max(_memoryPeak.load(), fttest::ResidentBytes());
    }
    // Cleared before serve() closes the descriptor; its number may be reused, and the destructor
    // must not shut down something else.
    _streaming = -1;
    // Stored before _ended, so whoever sees Ended() return true also reads the final
    // ClosedByClient().
    _closedByClient = !sent && !_stopping;
    _ended = true;
}
