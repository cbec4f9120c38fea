#pragma once

#include "ReadWindow.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <string>

class QNetworkAccessManager;
class QNetworkRequest;
class QTimer;

namespace zuft {

// Reads one URL for HttpFileDevice: a HEAD learns the file's length and validator (strong ETag,
// else Last-Modified), then each Download fetches one range with a GET on the loader's own,
// kept-alive network manager, waiting in a local event loop. Lives in and is used by one thread
// only (the thread that made it). Every request asks for the identity encoding, every GET sends
// "Range: bytes=first-end" and If-Range with the validator; a request that receives nothing for
// the transfer time-out, or has not ended by its deadline, is aborted. Failures throw
// ZuHttpIOException once the reply has ended.
//
// ReadAhead keeps the GETs of the following ranges in flight at once (as many as the window,
// ReadWindow against the deadline); a Download of the first of them takes its answer, a
// Download of any other range first waits for them all and forgets them (Settle). Each GET's
// answer is checked as a lone one would be.
class DownLoader : public QObject
{
    Q_OBJECT

public:
    DownLoader(const QString &url, int transferTimeoutMs, int deadlineMs);
    ~DownLoader() override;

    const QString &Url() const { return _url; }
    // The length from the HEAD; 0 until known (and for an empty file).
    qint64 Total() const { return _total; }
    // The validator from the HEAD; empty when the server gave none that can guard a resume.
    const std::string &Validator() const { return _validator; }
    // The bytes of the last range.
    const QByteArray &Data() const { return _data; }
    void ClearData() { _data.clear(); }

    // Sends the HEAD: returns the file's length and keeps it and the validator. A missing
    // length, a redirect or an error status throws.
    qint64 QueryLength();
    // Fetches the bytes first..last (last < 0 or past the end: to the end) into Data(); sends
    // the HEAD first when none was sent yet. Nothing is asked when first is at or past the end:
    // Data() is then empty. The last position is sent as asked: a range "first-end" includes
    // both ends, so a server that follows the range rules sends end - first + 1 bytes.
    void Download(qint64 first, qint64 last);
    // Sends the GETs of the ranges Download(first, first + length) and the ones after it (each
    // starting one past the end of the one before) would ask, as many as the window and
    // maxBlocks allow, none at or past the end. Needs the HEAD done.
    void ReadAhead(qint64 first, qint64 length, int maxBlocks);
    // Waits for every GET in flight (each at most its deadline) and forgets their answers.
    void Settle();

private slots:
    void HttpReadyRead();
    void slotError(QNetworkReply::NetworkError errorCode);

private:
    // One request and what it may deliver.
    struct Request
    {
        std::unique_ptr<QNetworkReply> reply;
        std::unique_ptr<QTimer> deadline;
        QElapsedTimer clock;
        qint64 first = 0;
        qint64 end = 0;
        qint64 expected = 0;
        QByteArray data;
        bool answerChecked = false;
        bool accepted = false;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
    };

    QNetworkRequest makeRequest() const;
    // Sends a HEAD, or the GET of first..end, with its deadline running.
    std::unique_ptr<Request> send(bool head, qint64 first = 0, qint64 end = 0);
    // The position a range ends at when last was asked: last, cut at the end of the file.
    qint64 rangeEnd(qint64 last) const;
    Request *requestOf(QObject *reply);
    // Runs a local event loop until the request's reply has finished.
    void waitFor(Request &request);
    // Takes what the reply has ready into the request's data, checking the answer first.
    void collect(Request &request);
    // Records the first failure of request and aborts its reply.
    void refuse(Request &request, QNetworkReply::NetworkError error);
    // A HEAD must answer 200.
    void checkStatus(int status) const;
    // Whether the GET's answer is the range asked of the file the HEAD described; refuses it
    // otherwise (an error status is left to Qt). Done once per request, before any byte is kept.
    bool checkAnswer(Request &request);
    // The reply's Content-Range is exactly the range asked, of a file of the known length.
    bool isAskedPart(const Request &request) const;
    static std::string validatorOf(const QNetworkReply &reply);

    const QString _url;
    const int _transferTimeoutMs;
    const int _deadlineMs;
    qint64 _total = 0;
    bool _headDone = false;
    std::string _validator;
    QByteArray _data;
    ReadWindow _window;
    std::unique_ptr<QNetworkAccessManager> _manager;
    // After the manager, so they go first: a reply belongs to its manager.
    std::unique_ptr<Request> _head;
    // The GETs in flight or answered, in the order of their ranges.
    std::deque<std::unique_ptr<Request>> _ranges;
};

} // namespace zuft
