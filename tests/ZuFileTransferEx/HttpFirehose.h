#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

// An HTTP server on 127.0.0.1 that gives its one file a length of 1 TiB and answers a GET of any
// range of it with as many bytes as the client takes: a thread of its own writes large pieces with
// blocking writes, so the socket stays full whatever the client does. The answer goes on
// until the client closes the connection, or until capBytes of the body have gone out, when the
// server closes it. Every HEAD answer closes its connection.
class HttpFirehose
{
public:
    enum Framing {
        // 206 with "Transfer-Encoding: chunked": chunks of one byte, which the client takes far
        // more slowly than the server sends them, while holding little.
        OneByteChunks,
        // 206 with the Content-Length of the range asked, which the server never reaches.
        Length
    };

    HttpFirehose(Framing framing, qint64 capBytes);
    ~HttpFirehose();
    HttpFirehose(const HttpFirehose &) = delete;
    HttpFirehose &operator=(const HttpFirehose &) = delete;

    QString BaseUrl() const;
    // Bytes of the GET's body written so far.
    qint64 BodyBytesSent() const { return _sent; }
    // The GET's answer is over: the client closed it (ClosedByClient) or the server did.
    bool Ended() const { return _ended; }
    bool ClosedByClient() const { return _closedByClient; }
    // How far the resident memory of the process rose above where it was when the GET's body
    // began, sampled after every piece written.
    qint64 MemoryGrowth() const { return _memoryPeak < 0 ? 0 : _memoryPeak - _memoryBefore; }

private:
    void serve();
    void answer(int socket);
    void stream(int socket, const QByteArray &head);

    const Framing _framing;
    const qint64 _cap;
    int _listener = -1;
    quint16 _port = 0;
    std::atomic<bool> _stopping{false};
    std::atomic<int> _streaming{-1};
    std::atomic<qint64> _sent{0};
    std::atomic<bool> _ended{false};
    std::atomic<bool> _closedByClient{false};
    std::atomic<qint64> _memoryBefore{0};
    std::atomic<qint64> _memoryPeak{-1};
    std::thread _thread;
};
