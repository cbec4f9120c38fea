/*
 * Turns received bytes into recorded requests and scripted answers. OnData takes complete requests
 * out of the connection's buffer one after another, records each under the lock, asks the handler
 * for a reply and sends it at once or through a timer. requests() and count() read the same record
 * under that lock, so a test can look at it while the server runs.
 */
#include "ZuBTestWebServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The request at the start of data, taken from it; false while it is incomplete. Bytes that are no
// request are dropped.
bool takeRequest(QByteArray &data, ZuBTestWebServer::Request *request)
{
    int consumed = 0;
    switch (ZuDemoHttpRequest::parse(data, request, &consumed)) {
    case ZuDemoHttpRequest::Parse::Complete:
        data.remove(0, consumed);
        return true;
    case ZuDemoHttpRequest::Parse::Refused:
        data.clear();
        return false;
    case ZuDemoHttpRequest::Parse::Incomplete:
        return false;
    }
    return false;
}

void answer(QPointer<QTcpSocket> socket, const ZuBTestWebServer::Reply &reply)
{
    if (!socket)
        return;
    if (reply.mode == ZuBTestWebServer::Reply::Close) {
        socket->disconnectFromHost();
        return;
    }
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + ZuDemoHttpRequest::reasonPhrase(reply.status) + "\r\n";
    bytes += "Content-Type: " + reply.contentType + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    bytes += "Connection: close\r\n";
    for (const QByteArray &header : reply.headers)
        bytes += header + "\r\n";
    bytes += "\r\n" + reply.body;
    // Content-Length already promises the whole body, so the client sees an answer that ends
    // early: of 10 bytes, 10 / 2 + 1 = 6 are missing.
    if (reply.mode == ZuBTestWebServer::Reply::Cut)
        bytes.chop(reply.body.size() / 2 + 1);
    socket->write(bytes);
    socket->disconnectFromHost();
}

} // namespace

ZuBTestWebServer::ZuBTestWebServer(Handler handler)
    : m_handler(std::move(handler))
{
}

ZuBTestWebServer::~ZuBTestWebServer()
{
    // Has to happen while the handler, the lock and the list still exist, since OnData uses them.
    Stop();
}

bool ZuBTestWebServer::start()
{
    return Listen();
}

QString ZuBTestWebServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QList<ZuBTestWebServer::Request> ZuBTestWebServer::requests() const
{
    QMutexLocker locker(&m_lock);
    return m_requests;
}

int ZuBTestWebServer::count(const QByteArray &path) const
{
    int n = 0;
    for (const Request &request : requests()) {
        if (request.path() == path)
            ++n;
    }
    return n;
}

ZuBTestWebServer::Reply ZuBTestWebServer::page(const QByteArray &html)
{
    Reply reply;
    reply.body = html;
    return reply;
}

void ZuBTestWebServer::OnData(QTcpSocket *socket, QByteArray &buffer)
{
    Request request;
    while (takeRequest(buffer, &request)) {
        {
            // Released before the handler runs, so a handler may call requests() or count()
            // without locking itself out.
            QMutexLocker locker(&m_lock);
            m_requests.append(request);
        }
        const Reply reply = m_handler(request);
        if (reply.mode == Reply::Silent)
            continue;
        const QPointer<QTcpSocket> guarded(socket);
        // With the socket as its context, the timer drops the answer when the socket is destroyed
        // first.
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, socket, [guarded, reply]() { answer(guarded, reply); });
        else
            answer(guarded, reply);
    }
}
