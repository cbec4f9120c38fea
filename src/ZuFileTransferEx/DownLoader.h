#pragma once

#include "BlockPool.h"
#include "HttpConnection.h"
#include "HttpExchange.h"
#include "ReadWindow.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class QEventLoop;
class QTimer;

namespace zuft {

// Reads one URL for HttpFileDevice: a HEAD learns the file's length and validator (strong ETag,
// else Last-Modified), then each Download fetches one range with a GET. Lives in and is used by
// one thread only (the thread that made it), waiting for answers in a local event loop. Every
// request asks for the identity encoding, every GET sends "Range: bytes=first-end" and If-Range
// with the validator; a request that receives nothing for the transfer time-out, or has not ended
// by its deadline, fails. Failures throw ZuHttpIOException.
//
// The requests go over at most MaxConnections kept-alive HTTP/1.1 connections of the loader's
// own (HttpConnection), several at once on each once the server has shown that it keeps them
// open, so that a window of blocks is in flight whatever the server's limit of connections. The
// URL's proxy (QNetworkProxyFactory) is used: an HTTP proxy gets the absolute address, a SOCKS
// proxy (or an HTTP proxy for https) carries the connection.
//
// ReadAhead keeps the GETs of the following ranges in flight at once (as many as the window,
// ReadWindow against the deadline, and the bound allow); a Download of the first of them takes
// its answer, a Download of any other range first waits for them all and forgets them (Settle).
// Each GET's answer is checked as a lone one would be.
class DownLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxConnections = 4;

    // pool: buffers to read the bodies into (none: fresh ones).
    DownLoader(const QString &url, int transferTimeoutMs, int deadlineMs,
               std::shared_ptr<BlockPool> pool = nullptr);
    ~DownLoader() override;

    const QString &Url() const { return _url; }
    // The length from the HEAD; 0 until known (and for an empty file).
    qint64 Total() const { return _total; }
    // The validator from the HEAD; empty when the server gave none that can guard a resume.
    const std::string &Validator() const { return _validator; }
    // The bytes of the last range, handed over.
    std::vector<std::uint8_t> TakeData() { return std::move(_data); }

    // Sends the HEAD: returns the file's length and keeps it and the validator. A missing
    // length, a redirect or an error status throws.
    qint64 QueryLength();
    // Fetches the bytes first..last (last < 0 or past the end: to the end) into the data; sends
    // the HEAD first when none was sent yet. Nothing is asked when first is at or past the end:
    // the data is then empty. The last position is sent as asked: a range "first-end" includes
    // both ends, so a server that follows the range rules sends end - first + 1 bytes.
    void Download(qint64 first, qint64 last);
    // Sends the GETs of the ranges Download(first, first + length) and the ones after it (each
    // starting one past the end of the one before) would ask, as many as the window and
    // maxBlocks allow, none at or past the end. Needs the HEAD done.
    void ReadAhead(qint64 first, qint64 length, int maxBlocks);
    // Waits for every GET in flight (each at most its deadline) and forgets their answers.
    void Settle();

private:
    // One request, the range it asks and its deadline.
    struct Request
    {
        HttpExchange exchange;
        qint64 first = 0;
        qint64 end = 0;
        qint64 expected = 0;
        std::unique_ptr<QTimer> deadline;
        HttpConnection *via = nullptr;
    };

    // Where requests go and how they name the file; refuses a URL that is no http or https.
    void prepare();
    // Why address cannot be read from, or null.
    static const char *addressFault(const QString &address);
    std::unique_ptr<Request> newRequest(bool head, qint64 first = 0, qint64 end = 0);
    // Queues request for a connection and sends what the connections can take.
    void dispatch(Request &request);
    // Sends queued requests: on an idle connection, on a new one while there is room, else
    // pipelined on the least busy connection that has shown it stays open; the rest wait.
    void pump();
    HttpConnection *pickConnection();
    // A request ended (answered or failed): its waiter may go on, a queued one may go out.
    void onDone(HttpExchange *exchange);
    void resend(HttpExchange *exchange);
    Request *requestOf(HttpExchange *exchange);
    // Deletes the connections that have closed; never called from their own notices.
    void dropClosedConnections();
    // Runs a local event loop until request's answer has arrived or it failed.
    void waitFor(Request &request);
    // The position a range ends at when last was asked: last, cut at the end of the file.
    qint64 rangeEnd(qint64 last) const;
    void checkHead(HttpExchange &head);
    // Whether the GET's answer is the range asked of the file the HEAD described; refuses it
    // otherwise.
    void checkRange(Request &request);
    // The reply's Content-Range is exactly the range asked, of a file of the known length.
    bool isAskedPart(const Request &request) const;
    static std::string validatorOf(const HttpExchange &answer);
    static QNetworkReply::NetworkError statusError(int status);

    const QString _url;
    const int _transferTimeoutMs;
    const int _deadlineMs;
    const std::shared_ptr<BlockPool> _pool;
    qint64 _total = 0;
    bool _headDone = false;
    std::string _validator;
    std::vector<std::uint8_t> _data;
    ReadWindow _window;
    bool _prepared = false;
    QNetworkReply::NetworkError _unusable = QNetworkReply::NoError;
    HttpConnection::Endpoint _endpoint;
    // The request target (the path, or the absolute address for an HTTP proxy), the Host
    // header's value and what else every request carries.
    QByteArray _target;
    QByteArray _hostHeader;
    QByteArray _extraHeaders;
    QEventLoop *_loop = nullptr;
    Request *_awaited = nullptr;
    // Requests waiting for a connection, oldest first.
    std::deque<Request *> _queued;
    std::unique_ptr<Request> _head;
    // The GETs in flight or answered, in the order of their ranges.
    std::deque<std::unique_ptr<Request>> _ranges;
    // After the requests, so they go first: a connection points at the requests it carries.
    std::vector<std::unique_ptr<HttpConnection>> _connections;
};

} // namespace zuft
