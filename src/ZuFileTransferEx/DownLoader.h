#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QNetworkAccessManager;
class QNetworkRequest;

namespace zuft {

// Reads one URL for HttpFileDevice: a HEAD learns the file's length and validator (strong ETag,
// else Last-Modified), then each Download fetches one range with a GET on the loader's own,
// kept-alive network manager, waiting in a local event loop. Lives in and is used by one thread
// only (the thread that made it). Every request asks for the identity encoding, every GET sends
// "Range: bytes=first-end" and If-Range with the validator; a request that receives nothing for
// the transfer time-out, or has not ended by its deadline, is aborted. Failures throw
// ZuHttpIOException once the reply has ended.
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

private slots:
    void HttpReadyRead();
    void slotError(QNetworkReply::NetworkError errorCode);

private:
    QNetworkRequest makeRequest() const;
    // Runs a local event loop until reply has finished; one not finished by the deadline is
    // refused with QNetworkReply::TimeoutError.
    void waitFor(QNetworkReply *reply);
    // Records the first failure and aborts the reply.
    void refuse(QNetworkReply::NetworkError error);
    // Throws the recorded failure, if any.
    void throwIfFailed() const;
    // A HEAD must answer 200.
    void checkStatus(int status) const;
    // Whether the GET's answer is the range asked of the file the HEAD described; refuses it
    // otherwise (an error status is left to Qt). Done once per request, before any byte is kept.
    bool checkAnswer();
    // The reply's Content-Range is exactly the range asked, of a file of the known length.
    bool isAskedPart() const;
    static std::string validatorOf(const QNetworkReply &reply);

    const QString _url;
    const int _transferTimeoutMs;
    const int _deadlineMs;
    qint64 _total = 0;
    bool _headDone = false;
    std::string _validator;
    QByteArray _data;
    std::unique_ptr<QNetworkAccessManager> _manager;
    // The request in progress and what it may deliver; null between requests.
    QNetworkReply *_reply = nullptr;
    qint64 _first = 0;
    qint64 _expected = 0;
    bool _answerChecked = false;
    bool _accepted = false;
    QNetworkReply::NetworkError _error = QNetworkReply::NoError;
};

} // namespace zuft
