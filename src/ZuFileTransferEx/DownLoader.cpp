#include "DownLoader.h"

#include "ZuHttpIOException.h"
#include "ZuLog.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace zuft {

DownLoader::DownLoader(const QString &url, int transferTimeoutMs, int deadlineMs)
    : _url(url), _transferTimeoutMs(transferTimeoutMs), _deadlineMs(deadlineMs),
      _manager(std::make_unique<QNetworkAccessManager>())
{
}

DownLoader::~DownLoader() = default;

qint64 DownLoader::QueryLength()
{
    _error = QNetworkReply::NoError;
    const std::unique_ptr<QNetworkReply> reply(_manager->head(makeRequest()));
    _reply = reply.get();
    connect(_reply, &QNetworkReply::errorOccurred, this, &DownLoader::slotError);
    waitFor(_reply);
    _reply = nullptr;
    throwIfFailed();
    checkStatus(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid() || length.toLongLong() < 0) {
        ZU_LOG(zulog::KindError, "%s: the server gives no length", qUtf8Printable(_url));
        throw ZuHttpIOException(QNetworkReply::ProtocolFailure);
    }
    _total = length.toLongLong();
    _validator = validatorOf(*reply);
    _headDone = true;
    return _total;
}

void DownLoader::Download(qint64 first, qint64 last)
{
    if (!_headDone)
        QueryLength();
    _data.clear();
    if (first >= _total)
        return;
    const qint64 end = last >= 0 && last < _total ? last : _total;
    _expected = std::min(end, _total - 1) - first + 1;
    _data.reserve(int(std::min<qint64>(_expected, 1 << 30)));

    QNetworkRequest request = makeRequest();
    request.setRawHeader("Range", "bytes=" + QByteArray::number(first) + '-' + QByteArray::number(end));
    if (!_validator.empty())
        request.setRawHeader("If-Range", QByteArray::fromStdString(_validator));
    _error = QNetworkReply::NoError;
    const std::unique_ptr<QNetworkReply> reply(_manager->get(request));
    _reply = reply.get();
    _first = first;
    _answerChecked = false;
    _accepted = false;
    connect(_reply, &QNetworkReply::readyRead, this, &DownLoader::HttpReadyRead);
    connect(_reply, &QNetworkReply::errorOccurred, this, &DownLoader::slotError);
    waitFor(_reply);
    HttpReadyRead();
    _reply = nullptr;
    throwIfFailed();
    if (_data.size() != _expected) {
        ZU_LOG(zulog::KindError, "%s: %lld bytes where %lld were asked", qUtf8Printable(_url),
               static_cast<long long>(_data.size()), static_cast<long long>(_expected));
        _data.clear();
        throw ZuHttpIOException(QNetworkReply::ProtocolFailure);
    }
}

void DownLoader::HttpReadyRead()
{
    if (!_reply || _error != QNetworkReply::NoError)
        return;
    if (!_answerChecked) {
        _answerChecked = true;
        _accepted = checkAnswer();
    }
    if (!_accepted)
        return;
    // Nothing is kept beyond the range asked: a body that goes on is refused at once.
    if (_reply->bytesAvailable() > _expected - _data.size()) {
        ZU_LOG(zulog::KindError, "%s: more bytes than asked", qUtf8Printable(_url));
        refuse(QNetworkReply::ProtocolFailure);
        return;
    }
    _data += _reply->readAll();
}

void DownLoader::slotError(QNetworkReply::NetworkError errorCode)
{
    if (_error == QNetworkReply::NoError) {
        _error = errorCode;
        ZU_LOG(zulog::KindError, "%s: %s", qUtf8Printable(_url),
               _reply ? qUtf8Printable(_reply->errorString()) : "request failed");
    }
}

QNetworkRequest DownLoader::makeRequest() const
{
    QNetworkRequest request{QUrl(_url, QUrl::TolerantMode)};
    // Compression would drop the length and the ranges.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(_transferTimeoutMs);
    return request;
}

void DownLoader::waitFor(QNetworkReply *reply)
{
    if (reply->isFinished())
        return;
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A server that keeps sending a little at a time never trips the transfer time-out.
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this] {
        ZU_LOG(zulog::KindError, "%s: no complete answer within %d ms", qUtf8Printable(_url),
               _deadlineMs);
        refuse(QNetworkReply::TimeoutError);
    });
    if (_deadlineMs > 0)
        deadline.start(_deadlineMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void DownLoader::refuse(QNetworkReply::NetworkError error)
{
    if (_error == QNetworkReply::NoError)
        _error = error;
    if (_reply && _reply->isRunning())
        _reply->abort();
}

void DownLoader::throwIfFailed() const
{
    if (_error != QNetworkReply::NoError)
        throw ZuHttpIOException(_error);
}

void DownLoader::checkStatus(int status) const
{
    if (status == 200)
        return;
    ZU_LOG(zulog::KindError, "%s: answered with status %d", qUtf8Printable(_url), status);
    throw ZuHttpIOException(QNetworkReply::ProtocolFailure);
}

bool DownLoader::checkAnswer()
{
    if (_error != QNetworkReply::NoError)
        return false;
    const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error status is Qt's to report, with its own code; its page is not kept.
    if (status >= 400)
        return false;
    const std::string validator = validatorOf(*_reply);
    if (!_validator.empty() && !validator.empty() && validator != _validator) {
        ZU_LOG(zulog::KindError, "%s: the file changed on the server", qUtf8Printable(_url));
        refuse(QNetworkReply::ContentConflictError);
        return false;
    }
    // A whole body is the answer only where the whole file was asked.
    const bool accepted = status == 206 ? isAskedPart()
                                        : status == 200 && _first == 0 && _expected == _total;
    if (!accepted) {
        ZU_LOG(zulog::KindError, "%s: status %d does not answer bytes %lld to %lld",
               qUtf8Printable(_url), status, static_cast<long long>(_first),
               static_cast<long long>(_first + _expected - 1));
        refuse(QNetworkReply::ProtocolFailure);
    }
    return accepted;
}

bool DownLoader::isAskedPart() const
{
    // "bytes first-last/total"
    const QByteArray range = _reply->rawHeader("Content-Range").trimmed();
    if (!range.startsWith("bytes "))
        return false;
    const int dash = range.indexOf('-');
    const int slash = range.indexOf('/');
    if (dash < 0 || slash < dash)
        return false;
    bool ok1 = false, ok2 = false, ok3 = true;
    const qint64 from = range.mid(6, dash - 6).trimmed().toLongLong(&ok1);
    const qint64 to = range.mid(dash + 1, slash - dash - 1).trimmed().toLongLong(&ok2);
    const QByteArray size = range.mid(slash + 1).trimmed();
    const qint64 total = size == "*" ? _total : size.toLongLong(&ok3);
    return ok1 && ok2 && ok3 && from == _first && to - from + 1 == _expected && total == _total;
}

std::string DownLoader::validatorOf(const QNetworkReply &reply)
{
    // A weak ETag cannot guard a range (If-Range needs a strong validator); the date can.
    const QByteArray etag = reply.rawHeader("ETag").trimmed();
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return etag.toStdString();
    return reply.rawHeader("Last-Modified").trimmed().toStdString();
}

} // namespace zuft
