#include "DownLoader.h"

#include "ZuHttpIOException.h"
#include "ZuLog.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace zuft {

DownLoader::DownLoader(const QString &url, int transferTimeoutMs, int deadlineMs)
    : _url(url), _transferTimeoutMs(transferTimeoutMs), _deadlineMs(deadlineMs),
      _window(deadlineMs, 1 << 20), _manager(std::make_unique<QNetworkAccessManager>())
{
}

DownLoader::~DownLoader() = default;

qint64 DownLoader::QueryLength()
{
    _head = send(true);
    waitFor(*_head);
    const std::unique_ptr<Request> head = std::move(_head);
    if (head->error != QNetworkReply::NoError)
        throw ZuHttpIOException(head->error);
    checkStatus(head->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    const QVariant length = head->reply->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid() || length.toLongLong() < 0) {
        ZU_LOG(zulog::KindError, "%s: the server gives no length", qUtf8Printable(_url));
        throw ZuHttpIOException(QNetworkReply::ProtocolFailure);
    }
    _total = length.toLongLong();
    _validator = validatorOf(*head->reply);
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
    const qint64 end = rangeEnd(last);
    if (!_ranges.empty() && (_ranges.front()->first != first || _ranges.front()->end != end))
        Settle();
    if (_ranges.empty())
        _ranges.push_back(send(false, first, end));
    waitFor(*_ranges.front());
    const std::unique_ptr<Request> range = std::move(_ranges.front());
    _ranges.pop_front();
    collect(*range);
    if (range->error != QNetworkReply::NoError) {
        Settle();
        throw ZuHttpIOException(range->error);
    }
    if (range->data.size() != range->expected) {
        ZU_LOG(zulog::KindError, "%s: %lld bytes where %lld were asked", qUtf8Printable(_url),
               static_cast<long long>(range->data.size()), static_cast<long long>(range->expected));
        Settle();
        throw ZuHttpIOException(QNetworkReply::ProtocolFailure);
    }
    _window.Arrived(range->data.size(), ReadWindow::Clock::now() - std::chrono::milliseconds(range->clock.elapsed()), ReadWindow::Clock::now());
    _data = std::move(range->data);
}

void DownLoader::ReadAhead(qint64 first, qint64 length, int maxBlocks)
{
    if (!_headDone || first >= _total || length < 0)
        return;
    if (!_ranges.empty() && _ranges.front()->first != first)
        Settle();
    const std::size_t wanted = std::size_t(std::min(_window.Size(), maxBlocks));
    qint64 next = _ranges.empty() ? first : _ranges.back()->end + 1;
    while (_ranges.size() < wanted && next < _total) {
        const qint64 end = rangeEnd(next + length);
        _ranges.push_back(send(false, next, end));
        next = end + 1;
    }
}

void DownLoader::Settle()
{
    for (const std::unique_ptr<Request> &range : _ranges)
        waitFor(*range);
    _ranges.clear();
}

void DownLoader::HttpReadyRead()
{
    if (Request *request = requestOf(sender()))
        collect(*request);
}

void DownLoader::slotError(QNetworkReply::NetworkError errorCode)
{
    Request *request = requestOf(sender());
    if (!request || request->error != QNetworkReply::NoError)
        return;
    request->error = errorCode;
    ZU_LOG(zulog::KindError, "%s: %s", qUtf8Printable(_url),
           qUtf8Printable(request->reply->errorString()));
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

std::unique_ptr<DownLoader::Request> DownLoader::send(bool head, qint64 first, qint64 end)
{
    auto request = std::make_unique<Request>();
    QNetworkRequest http = makeRequest();
    if (!head) {
        request->first = first;
        request->end = end;
        request->expected = std::min(end, _total - 1) - first + 1;
        request->data.reserve(int(std::min<qint64>(request->expected, 1 << 30)));
        http.setRawHeader("Range", "bytes=" + QByteArray::number(first) + '-' + QByteArray::number(end));
        if (!_validator.empty())
            http.setRawHeader("If-Range", QByteArray::fromStdString(_validator));
    }
    request->clock.start();
    request->reply.reset(head ? _manager->head(http) : _manager->get(http));
    QNetworkReply *reply = request->reply.get();
    if (!head)
        connect(reply, &QNetworkReply::readyRead, this, &DownLoader::HttpReadyRead);
    connect(reply, &QNetworkReply::errorOccurred, this, &DownLoader::slotError);
    // A server that keeps sending a little at a time never trips the transfer time-out.
    if (_deadlineMs > 0) {
        request->deadline = std::make_unique<QTimer>();
        request->deadline->setSingleShot(true);
        Request *const tracked = request.get();
        connect(request->deadline.get(), &QTimer::timeout, this, [this, tracked] {
            ZU_LOG(zulog::KindError, "%s: no complete answer within %d ms", qUtf8Printable(_url),
                   _deadlineMs);
            refuse(*tracked, QNetworkReply::TimeoutError);
        });
        request->deadline->start(_deadlineMs);
    }
    return request;
}

qint64 DownLoader::rangeEnd(qint64 last) const
{
    return last >= 0 && last < _total ? last : _total;
}

DownLoader::Request *DownLoader::requestOf(QObject *reply)
{
    if (_head && _head->reply.get() == reply)
        return _head.get();
    for (const std::unique_ptr<Request> &range : _ranges) {
        if (range->reply.get() == reply)
            return range.get();
    }
    return nullptr;
}

void DownLoader::waitFor(Request &request)
{
    if (!request.reply->isFinished()) {
        QEventLoop loop;
        connect(request.reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (request.deadline)
        request.deadline->stop();
}

void DownLoader::collect(Request &request)
{
    if (request.error != QNetworkReply::NoError || !request.reply->bytesAvailable())
        return;
    if (!request.answerChecked) {
        request.answerChecked = true;
        request.accepted = checkAnswer(request);
    }
    if (!request.accepted)
        return;
    // Nothing is kept beyond the range asked: a body that goes on is refused at once.
    if (request.reply->bytesAvailable() > request.expected - request.data.size()) {
        ZU_LOG(zulog::KindError, "%s: more bytes than asked", qUtf8Printable(_url));
        refuse(request, QNetworkReply::ProtocolFailure);
        return;
    }
    request.data += request.reply->readAll();
}

void DownLoader::refuse(Request &request, QNetworkReply::NetworkError error)
{
    if (request.error == QNetworkReply::NoError)
        request.error = error;
    if (request.reply->isRunning())
        request.reply->abort();
}

void DownLoader::checkStatus(int status) const
{
    if (status == 200)
        return;
    ZU_LOG(zulog::KindError, "%s: answered with status %d", qUtf8Printable(_url), status);
    throw ZuHttpIOException(QNetworkReply::ProtocolFailure);
}

bool DownLoader::checkAnswer(Request &request)
{
    const QNetworkReply &reply = *request.reply;
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error status is Qt's to report, with its own code; its page is not kept.
    if (status >= 400)
        return false;
    const std::string validator = validatorOf(reply);
    if (!_validator.empty() && !validator.empty() && validator != _validator) {
        ZU_LOG(zulog::KindError, "%s: the file changed on the server", qUtf8Printable(_url));
        refuse(request, QNetworkReply::ContentConflictError);
        return false;
    }
    // A whole body is the answer only where the whole file was asked.
    const bool accepted = status == 206 ? isAskedPart(request)
                                        : status == 200 && request.first == 0
                                              && request.expected == _total;
    if (!accepted) {
        ZU_LOG(zulog::KindError, "%s: status %d does not answer bytes %lld to %lld",
               qUtf8Printable(_url), status, static_cast<long long>(request.first),
               static_cast<long long>(request.first + request.expected - 1));
        refuse(request, QNetworkReply::ProtocolFailure);
    }
    return accepted;
}

bool DownLoader::isAskedPart(const Request &request) const
{
    // "bytes first-last/total"
    const QByteArray range = request.reply->rawHeader("Content-Range").trimmed();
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
    return ok1 && ok2 && ok3 && from == request.first && to - from + 1 == request.expected
           && total == _total;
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
