#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

class QTcpServer;
class QTcpSocket;

// A small HTTP server on 127.0.0.1 that serves one file with a chosen fault, on a thread of its
// own (so the test's thread may block). Every answer closes its connection, except a stalled one.
class FaultHttpServer
{
public:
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
        Trickles
    };

    FaultHttpServer(const QByteArray &content, Fault fault);
    ~FaultHttpServer();
    FaultHttpServer(const FaultHttpServer &) = delete;
    FaultHttpServer &operator=(const FaultHttpServer &) = delete;

    QString BaseUrl() const;
    // "METHOD RANGE" for every request, in order.
    QStringList Requests() const;

private:
    void startListening();
    void readRequest(QTcpSocket *socket);
    // The answer to one request; keepOpen is set for a stalled one.
    QByteArray answer(const QByteArray &method, const QByteArray &range,
                       const QByteArray &ifRange, bool *keepOpen);
    // Writes the head of answer at once and its body one byte every 100 ms.
    static void trickle(QTcpSocket *socket, const QByteArray &answer);

    const QByteArray _content;
    const Fault _fault;
    QThread _thread;
    // Lives in _thread and parents the server and its connections.
    std::unique_ptr<QObject> _context;
    QHash<QTcpSocket *, QByteArray> _pending;
    int _gets = 0;
    std::atomic<quint16> _port{0};
    mutable QMutex _mutex;
    QStringList _requests;
};
