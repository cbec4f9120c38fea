/*
 * Fetches one http or https resource as a length query followed by byte ranges, blocking the
 * caller in a local event loop while sockets and timers go on. A request is built by newRequest,
 * queued by dispatch and given to a connection by pump; the connection reports back through onDone
 * or asks for another try through resend. The ranges under way stand in _ranges in file order
 * without gaps, and Download takes its answer from the front. The length must be known before
 * ranges can be cut: Download queries it when needed, while ReadAhead does nothing until then.
 */
#include "DownLoader.h"

#include "ZuHttpIOException.h"
#include "ZuLog.h"

#include <QEventLoop>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace zuft {

namespace {

// Whether the port of address ("scheme://host[:port]/..."), when one is given, is a number from
// 1 to 65535. Read from the text: an invalid port leaves QUrl without any authority to ask.
bool PortIsValid(const QString &address)
{
    const int start = address.indexOf(QLatin1String("://"));
    if (start < 0)
        return true;
    QString authority = address.mid(start + 3);
    const int end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0)
        authority.truncate(end);
    // Without an '@', lastIndexOf gives -1 and the whole authority is kept.
    authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
    const int colon = authority.lastIndexOf(QLatin1Char(':'));
    // A colon before the closing bracket belongs to an IPv6 host: in "[::1]" the last colon is at
    // 2 and the bracket at 4, so no port is given.
    if (colon < 0 || colon < authority.lastIndexOf(QLatin1Char(']')))
        return true;
    const QString port = authority.mid(colon + 1);
    bool ok = false;
    const int number = port.toInt(&ok);
    // An empty port counts as none given. The digit test refuses "+80", which toInt would take as
    // 80.
    return port.isEmpty() || (ok && port.at(0).isDigit() && number >= 1 && number <= 65535);
}

} // namespace

DownLoader::DownLoader(const QString &url, int transferTimeoutMs, int deadlineMs,
                       std::shared_ptr<BlockPool> pool)
    : _url(url), _transferTimeoutMs(transferTimeoutMs), _deadlineMs(deadlineMs),
      _pool(pool ? std::move(pool) : std::make_shared<BlockPool>()),
      // The bound comes with the first read ahead; the first block already grows the window.
      _window(deadlineMs, std::numeric_limits<int>::max())
{
}

DownLoader::~DownLoader() = default;

qint64 DownLoader::QueryLength()
{
    dropClosedConnections();
    // The request stays in _head until it is done, because requestOf must find it there if its
    // connection asks for a resend.
    _head = newRequest(true);
    dispatch(*_head);
    waitFor(*_head);
    const std::unique_ptr<Request> head = std::move(_head);
    if (head->exchange.error != QNetworkReply::NoError)
        throw ZuHttpIOException(head->exchange.error);
    _total = head->exchange.contentLength;
    _validator = validatorOf(head->exchange);
    _headDone = true;
    return _total;
}

void DownLoader::Download(qint64 first, qint64 last)
{
    // QueryLength throws on failure, so past this line _total and _validator are set.
    if (!_headDone)
        QueryLength();
    _data.clear();
    if (first >= _total)
        return;
    dropClosedConnections();
    const qint64 end = rangeEnd(last);
    // Only a read ahead with exactly this start and end can serve as the answer. Anything else at
    // the front means the caller has left the expected order, so all ranges are waited for and
    // dropped.
    if (!_ranges.empty() && (_ranges.front()->first != first || _ranges.front()->end != end))
        Settle();
    if (_ranges.empty()) {
        _ranges.push_back(newRequest(false, first, end));
        dispatch(*_ranges.back());
    }
    waitFor(*_ranges.front());
    // Taken out only after the wait, since a resend looks the request up in _ranges, and before
    // the error handling, so that Settle deals only with the ranges behind it.
    const std::unique_ptr<Request> range = std::move(_ranges.front());
    _ranges.pop_front();
    HttpExchange &answer = range->exchange;
    // Surplus bytes are cut by the body limit from checkRange; this check catches an answer that
    // ended early.
    if (answer.error == QNetworkReply::NoError && answer.received != range->expected) {
        ZU_LOG(zulog::KindError, "%s: %lld bytes where %lld were asked", qUtf8Printable(_url),
               static_cast<long long>(answer.received), static_cast<long long>(range->expected));
        answer.error = QNetworkReply::ProtocolFailure;
    }
    if (answer.error != QNetworkReply::NoError) {
        // The ranges behind a failed one are dropped too, so a repeated Download starts with an
        // empty _ranges and a fresh request.
        _window.Failed();
        Settle();
        throw ZuHttpIOException(answer.error);
    }
    // Feeds the window with the size and times of this answer; the next ReadAhead takes its number
    // of ranges from it.
    _window.Arrived(answer.received, answer.sent, answer.answered);
    _data = std::move(answer.body);
}

void DownLoader::ReadAhead(qint64 first, qint64 length, int maxBlocks)
{
    if (!_headDone || first >= _total || length < 0)
        return;
    dropClosedConnections();
    if (!_ranges.empty() && _ranges.front()->first != first)
        Settle();
    _window.SetMax(maxBlocks);
    const std::size_t wanted = std::size_t(_window.Size());
    // Continues behind the last range under way. Range ends are inclusive, so a length of 100 asks
    // for 101 bytes: with a total of 250 the ranges are 0-100, 101-201 and 202-250, the last end
    // being the total itself. Download must be called with the same ends to use them.
    qint64 next = _ranges.empty() ? first : _ranges.back()->end + 1;
    while (_ranges.size() < wanted && next < _total) {
        const qint64 end = rangeEnd(next + length);
        _ranges.push_back(newRequest(false, next, end));
        dispatch(*_ranges.back());
        next = end + 1;
    }
}

// Waits for each range to end, by answer, error or time-out, before its Request is destroyed,
// because a connection may still hold a pointer to the exchange inside. Errors of these ranges are
// not reported.
void DownLoader::Settle()
{
    for (const std::unique_ptr<Request> &range : _ranges)
        waitFor(*range);
    _ranges.clear();
}

// Works out once, at the first request, what all requests share: the host header, the target, the
// endpoint and any proxy. A faulty address is kept in _unusable, with which dispatch then fails
// each request.
void DownLoader::prepare()
{
    if (_prepared)
        return;
    _prepared = true;
    const QUrl url(_url, QUrl::TolerantMode);
    const bool secure = url.scheme().toLower() == QLatin1String("https");
    if (const char *fault = addressFault(_url)) {
        ZU_LOG(zulog::KindError, "%s: %s", qUtf8Printable(_url), fault);
        _unusable = QNetworkReply::ProtocolUnknownError;
        return;
    }
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    const QString host = url.host();
    // QUrl gives an IPv6 host without brackets, which the header needs; other names go out in
    // their ASCII form. The port is added only when given and not the scheme's default: 8080 gives
    // ":8080", an explicit 443 under https nothing.
    _hostHeader = (host.contains(QLatin1Char(':')) ? '[' + host.toLatin1() + ']'
                                                   : QUrl::toAce(host))
                  + (url.port() >= 0 && port != (secure ? 443 : 80) ? ':' + QByteArray::number(port)
                                                                    : QByteArray());
    // A direct request names just path and query; an address without either asks for "/".
    _target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (_target.isEmpty())
        _target = "/";
    _endpoint.host = host;
    _endpoint.port = port;
    _endpoint.secure = secure;
    // An empty proxy list yields a default QNetworkProxy, which falls to the default case below
    // and leaves the endpoint as it is.
    const QNetworkProxy proxy = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url)).value(0);
    switch (proxy.type()) {
    case QNetworkProxy::HttpProxy:
    case QNetworkProxy::HttpCachingProxy:
        if (!secure) {
            // A plain request goes to the proxy, naming the whole address.
            _endpoint.host = proxy.hostName();
            _endpoint.port = proxy.port();
            _target = url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
            if (!proxy.user().isEmpty())
                _extraHeaders += "Proxy-Authorization: Basic "
                                 + (proxy.user() + QLatin1Char(':') + proxy.password()).toUtf8().toBase64()
                                 + "\r\n";
        } else {
            // TLS goes through the proxy's tunnel.
            _endpoint.socketProxy = QNetworkProxy(QNetworkProxy::HttpProxy, proxy.hostName(), proxy.port(),
                                                  proxy.user(), proxy.password());
        }
        break;
    case QNetworkProxy::Socks5Proxy:
        _endpoint.socketProxy = proxy;
        break;
    default:
        break;
    }
}

// Names the first fault found, or gives null for a usable address. The port is tested before
// isValid so that the log can name it as the cause.
const char *DownLoader::addressFault(const QString &address)
{
    const QUrl url(address, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return "not an http or https address";
    // A port out of range or not a number makes the whole address invalid: say which part is.
    if (!PortIsValid(address))
        return "the port is not a number from 1 to 65535";
    if (!url.isValid())
        return "not a valid address";
    if (url.host().isEmpty())
        return "the address names no host";
    return nullptr;
}

// Builds the request text and its checks but sends nothing. For a range, first and end are both
// inclusive.
std::unique_ptr<DownLoader::Request> DownLoader::newRequest(bool head, qint64 first, qint64 end)
{
    prepare();
    auto request = std::make_unique<Request>();
    HttpExchange &exchange = request->exchange;
    exchange.head = head;
    QByteArray &text = exchange.request;
    text = (head ? "HEAD " : "GET ") + _target + " HTTP/1.1\r\nHost: " + _hostHeader + "\r\n";
    if (head) {
        exchange.checkHead = [this](HttpExchange &answer) { checkHead(answer); };
    } else {
        request->first = first;
        request->end = end;
        exchange.body = _pool->Take();
        // The end may lie one past the last byte, as rangeEnd gives it. For bytes 900 to 1000 of a
        // 1000-byte file this expects min(1000, 999) - 900 + 1 = 100 bytes.
        request->expected = std::min(end, _total - 1) - first + 1;
        text += "Range: bytes=" + QByteArray::number(first) + '-' + QByteArray::number(end) + "\r\n";
        // With If-Range a server whose file has changed sends the whole new file with status 200
        // instead of a part, which checkRange can tell apart.
        if (!_validator.empty())
            text += "If-Range: " + QByteArray::fromStdString(_validator) + "\r\n";
        // The Request lives on the heap, so this pointer stays good while its unique_ptr moves
        // into and out of _ranges.
        Request *const tracked = request.get();
        exchange.checkHead = [this, tracked](HttpExchange &) { checkRange(*tracked); };
    }
    // Compression would drop the length and the ranges.
    text += "Accept-Encoding: identity\r\nConnection: keep-alive\r\nUser-Agent: Mozilla/5.0\r\n"
            + _extraHeaders + "\r\n";
    // A server that keeps sending a little at a time never trips the transfer time-out.
    if (_deadlineMs > 0) {
        request->deadline = std::make_unique<QTimer>();
        request->deadline->setSingleShot(true);
        Request *const tracked = request.get();
        connect(request->deadline.get(), &QTimer::timeout, this, [this, tracked] {
            if (tracked->exchange.done)
                return;
            ZU_LOG(zulog::KindError, "%s: no complete answer within %d ms", qUtf8Printable(_url),
                   _deadlineMs);
            if (tracked->via) {
                tracked->via->Drop(&tracked->exchange, QNetworkReply::TimeoutError);
                return;
            }
            // Still waiting for a connection.
            _queued.erase(std::remove(_queued.begin(), _queued.end(), tracked), _queued.end());
            tracked->exchange.error = QNetworkReply::TimeoutError;
            tracked->exchange.done = true;
            onDone(&tracked->exchange);
        });
        // The deadline runs from here, so time spent queued for a connection counts, and a resend
        // does not start it anew.
        request->deadline->start(_deadlineMs);
    }
    return request;
}

void DownLoader::dispatch(Request &request)
{
    HttpExchange &exchange = request.exchange;
    // Marked done at once, so waitFor returns without entering a loop that nothing would end.
    if (_unusable != QNetworkReply::NoError) {
        exchange.error = _unusable;
        exchange.done = true;
        return;
    }
    // On a resend this forgets the previous connection, so a deadline that fires while the request
    // is queued takes it from the queue instead of turning to that connection.
    request.via = nullptr;
    _queued.push_back(&request);
    pump();
}

// Hands out queued requests in order until no connection can take one; onDone calls it again
// whenever an exchange ends.
void DownLoader::pump()
{
    while (!_queued.empty()) {
        HttpConnection *const connection = pickConnection();
        if (!connection)
            return;
        Request *const request = _queued.front();
        _queued.pop_front();
        request->via = connection;
        connection->Send(&request->exchange);
    }
}

// Prefers an idle connection, then a new one while fewer than MaxConnections are open, and only
// then lines the request up behind others. With 2, 1 and 3 requests outstanding on kept-alive
// connections, the one with 1 is taken; on a tie the first. Null leaves the request in the queue.
HttpConnection *DownLoader::pickConnection()
{
    HttpConnection *reused = nullptr;
    int open = 0;
    for (const std::unique_ptr<HttpConnection> &connection : _connections) {
        if (connection->Closed())
            continue;
        ++open;
        if (connection->Outstanding() == 0)
            return connection.get();
        if (connection->KeepsAlive() && (!reused || connection->Outstanding() < reused->Outstanding()))
            reused = connection.get();
    }
    if (open < MaxConnections) {
        _connections.push_back(std::make_unique<HttpConnection>(
            _endpoint, _transferTimeoutMs, [this](HttpExchange *done) { onDone(done); },
            [this](HttpExchange *again) { resend(again); }));
        return _connections.back().get();
    }
    // A connection not known to stay open takes one request at a time.
    return reused;
}

void DownLoader::onDone(HttpExchange *exchange)
{
    // Only the awaited exchange ends the loop. Others that finish meanwhile stay marked done, and
    // a later waitFor returns for them at once.
    if (_loop && _awaited && &_awaited->exchange == exchange)
        _loop->quit();
    pump();
}

void DownLoader::resend(HttpExchange *exchange)
{
    // An exchange that is neither _head nor in _ranges is ignored. A found one goes to the back of
    // the queue.
    if (Request *request = requestOf(exchange))
        dispatch(*request);
}

DownLoader::Request *DownLoader::requestOf(HttpExchange *exchange)
{
    if (_head && &_head->exchange == exchange)
        return _head.get();
    for (const std::unique_ptr<Request> &range : _ranges) {
        if (&range->exchange == exchange)
            return range.get();
    }
    return nullptr;
}

// Called at the start of QueryLength, Download and ReadAhead, not from onDone or pump: those can
// run inside a connection's own callback, where erasing that connection would destroy the object
// still executing. They pass over closed ones instead.
void DownLoader::dropClosedConnections()
{
    _connections.erase(std::remove_if(_connections.begin(), _connections.end(),
                                      [](const std::unique_ptr<HttpConnection> &connection) {
                                          return connection->Closed();
                                      }),
                       _connections.end());
}

void DownLoader::waitFor(Request &request)
{
    if (!request.exchange.done) {
        QEventLoop loop;
        _loop = &loop;
        _awaited = &request;
        // Sockets and timers are served here, but user input is held back, so a click cannot start
        // another call on this object in the middle of the wait.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // The loop is a local object, so onDone must not find its address after this wait.
        _loop = nullptr;
        _awaited = nullptr;
    }
    if (request.deadline)
        request.deadline->stop();
}

// Turns a negative or too large last into the total: with 1000 bytes, 999 stays 999, while -1 and
// 1500 both give 1000.
qint64 DownLoader::rangeEnd(qint64 last) const
{
    return last >= 0 && last < _total ? last : _total;
}

// Accepts only status 200 with a length, since all range arithmetic rests on it. A redirect such
// as 302 is therefore a ProtocolFailure.
void DownLoader::checkHead(HttpExchange &head)
{
    if (head.status >= 400) {
        ZU_LOG(zulog::KindError, "%s: answered with status %d", qUtf8Printable(_url), head.status);
        head.error = statusError(head.status);
    } else if (head.status != 200) {
        ZU_LOG(zulog::KindError, "%s: answered with status %d", qUtf8Printable(_url), head.status);
        head.error = QNetworkReply::ProtocolFailure;
    } else if (head.contentLength < 0) {
        ZU_LOG(zulog::KindError, "%s: the server gives no length", qUtf8Printable(_url));
        head.error = QNetworkReply::ProtocolFailure;
    }
}

// Decides from status and headers whether the body may be kept: first the error statuses, then a
// changed validator, then whether the bytes are those asked for.
void DownLoader::checkRange(Request &request)
{
    HttpExchange &answer = request.exchange;
    // An error status fails with its own code; its page is not kept.
    if (answer.status >= 400) {
        ZU_LOG(zulog::KindError, "%s: answered with status %d", qUtf8Printable(_url), answer.status);
        answer.error = statusError(answer.status);
        return;
    }
    const std::string validator = validatorOf(answer);
    // Compared only when both answers carry a validator; a server that leaves it out of its range
    // answers is not refused for that.
    if (!_validator.empty() && !validator.empty() && validator != _validator) {
        ZU_LOG(zulog::KindError, "%s: the file changed on the server", qUtf8Printable(_url));
        answer.error = QNetworkReply::ContentConflictError;
        return;
    }
    // A whole body is the answer only where the whole file was asked.
    const bool accepted = answer.status == 206 ? isAskedPart(request)
                                               : answer.status == 200 && request.first == 0
                                                     && request.expected == _total;
    if (!accepted) {
        ZU_LOG(zulog::KindError, "%s: status %d does not answer bytes %lld to %lld",
               qUtf8Printable(_url), answer.status, static_cast<long long>(request.first),
               static_cast<long long>(request.first + request.expected - 1));
        answer.error = QNetworkReply::ProtocolFailure;
        return;
    }
    // Nothing is kept beyond the range asked.
    answer.bodyLimit = request.expected;
}

// For first 900 and 100 expected bytes of 1000, "bytes 900-999/1000" passes: 999 - 900 + 1 = 100.
// A "*" for an unknown total is taken as agreeing. An empty header, or one without dash or slash,
// fails.
bool DownLoader::isAskedPart(const Request &request) const
{
    // "bytes first-last/total"
    const QByteArray range = request.exchange.contentRange.trimmed();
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

// Gives an empty text when the answer has neither a strong ETag nor a date; ranges then go out
// without If-Range and no change is looked for.
std::string DownLoader::validatorOf(const HttpExchange &answer)
{
    // A weak ETag cannot guard a range (If-Range needs a strong validator); the date can.
    const QByteArray etag = answer.etag.trimmed();
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return etag.toStdString();
    return answer.lastModified.trimmed().toStdString();
}

// Called for statuses from 400 up. Those not listed fall into two groups: 502 becomes
// UnknownServerError, 429 UnknownContentError.
QNetworkReply::NetworkError DownLoader::statusError(int status)
{
    // The codes Qt's network access gives the same statuses.
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

} // namespace zuft
