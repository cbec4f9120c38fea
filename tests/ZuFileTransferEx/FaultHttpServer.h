#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

class QTcpServer;
class QTcpSocket;

// A small HTTP server on 127.0.0.1 that serves one file with a chosen fault, on a thread of its
// own (so the test's thread may block). Every answer closes its connection, except a stalled one
// and one that streams: an endless answer goes on for StreamMs (far longer than any test's
// deadline) unless the client closes the connection first.
class FaultHttpServer
{
public:
    static constexpr int StreamMs = 15000;

    enum Fault {
        // HEAD and GET as they should be: 206 for the range asked.
        None,
        // Every GET gets 200 with the whole file.
        IgnoresRange,
        // The HEAD carries no Content-Length.
        NoLength,
        // 301 to the HEAD.
        RedirectsHead,
        // The HEAD is fine; 302 to every GET.
        RedirectsGet,
        // The HEAD is fine; a GET gets its headers and a few bytes, then nothing more.
        Stalls,
        // 206 for a range that starts one byte after the one asked.
        RangeElsewhere,
        // 206 naming the range asked, with a body twice as long.
        LongerBody,
        // 206 naming another file length.
        WrongTotal,
        // 416 to every GET.
        Refuses,
        // The file's validator changes after the first GET, so If-Range then gets the whole file.
        ChangesAfterFirstGet,
        // The HEAD is fine; a GET gets its headers, then one byte of its range every 100 ms.
        Trickles,
        // 206 with the range's Content-Length that closes after half the body.
        ShortBody,

        // Answers to take as the file: the range in chunks without extensions;
        Chunked,
        // in chunks with upper-case sizes, extensions (spaces before ";") and trailer fields;
        ChunkedDecorated,
        // after interim answers (100 Continue, 103 Early Hints);
        InterimAnswers,
        // both of these, written three bytes at a time, so that lines end in later reads.
        InPieces,

        // Framing to refuse: a bare CR in the ETag of every answer ("v1" CR "X-Injected: 1");
        CrInEtag,
        // "Content-Encoding: gzip" on a body of the range's length;
        GzipBody,
        // "Transfer-Encoding: gzip, chunked" on chunks of the range's bytes;
        GzipChunked,
        // a negative Content-Length, the body as asked, then the close;
        NegativeLength,
        // a Content-Length beyond 64 bits, the body as asked, then the close;
        OverflowingLength,
        // chunks that carry three bytes more than their size before their CRLF;
        OversizeChunk,
        // the range in chunks that also carry the range's Content-Length.
        ChunkedWithLength,

        // Endless answers to a GET: header lines without the empty line;
        EndlessHead,
        // chunked, a chunk-size line of zeros that never ends;
        EndlessChunkSize,
        // chunked, a chunk whose data never stops before its CRLF;
        EndlessChunkEnd,
        // chunked, the last chunk, then trailer lines without the empty line;
        EndlessTrailers,
        // "100 Continue", again and again;
        InterimFlood,
        // a HEAD that gives a length of 1 TiB, then a chunked body of one-byte chunks.
        StreamsForever
    };

    FaultHttpServer(const QByteArray &content, Fault fault);
    ~FaultHttpServer();
    FaultHttpServer(const FaultHttpServer &) = delete;
    FaultHttpServer &operator=(const FaultHttpServer &) = delete;

    QString BaseUrl() const;
    // "METHOD RANGE" for every request, in order.
    QStringList Requests() const;
    // Endless answers the client cut short by closing the connection.
    int ClosedWhileStreaming() const;
    // How far the resident memory of the process rose above where it was when the first endless
    // answer began, sampled while answers streamed; 0 when none did.
    qint64 MemoryGrowthWhileStreaming() const;

private:
    void startListening();
    void readRequest(QTcpSocket *socket);
    struct Answer
    {
        QByteArray bytes;
        // Stalled: the connection stays open after the bytes.
        bool keepOpen = false;
        // Written again and again after the bytes, for StreamMs.
        QByteArray endless;
    };
    // The answer to one request.
    Answer answer(const QByteArray &method, const QByteArray &range, const QByteArray &ifRange);
    // Writes the head of answer at once and its body one byte every 100 ms.
    static void trickle(QTcpSocket *socket, const QByteArray &answer);
    // Writes answer three bytes at a time, each once the one before has gone out.
    static void dribble(QTcpSocket *socket, const QByteArray &answer);
    // Writes answer's bytes, then its endless piece as fast as the client takes it (holding
    // little in the socket's buffer) until StreamMs have passed or the client closes.
    void stream(QTcpSocket *socket, const Answer &answer);
    void sampleMemory();

    const QByteArray _content;
    const Fault _fault;
    QThread _thread;
    // Lives in _thread and parents the server and its connections.
    std::unique_ptr<QObject> _context;
    QHash<QTcpSocket *, QByteArray> _pending;
    int _gets = 0;
    std::atomic<quint16> _port{0};
    QSet<QTcpSocket *> _streaming;
    QElapsedTimer _sampled;
    mutable QMutex _mutex;
    QStringList _requests;
    int _closedWhileStreaming = 0;
    qint64 _memoryBefore = -1;
    qint64 _memoryPeak = 0;
};
