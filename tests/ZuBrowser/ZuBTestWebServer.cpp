#include "ZuBTestWebServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {

// The request at the start of data, or false while it is incomplete.
bool takeRequest(QByteArray &data, ZuBTestWebServer::Request *request)
{
    const int headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    ZuBTestWebServer::Request parsed;
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    parsed.method = first.value(0);
    parsed.target = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            parsed.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    const int length = parsed.headers.value("content-length").toInt();
    if (data.size() < headEnd + 4 + length)
        return false;
    parsed.body = data.mid(headEnd + 4, length);
    data.remove(0, headEnd + 4 + length);
    *request = parsed;
    return true;
}

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

void answer(QPointer<QTcpSocket> socket, const ZuBTestWebServer::Reply &reply)
{
    if (!socket)
        return;
    if (reply.mode == ZuBTestWebServer::Reply::Close) {
        socket->disconnectFromHost();
        return;
    }
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
    bytes += "Content-Type: " + reply.contentType + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    bytes += "Connection: close\r\n";
    for (const QByteArray &header : reply.headers)
        bytes += header + "\r\n";
    bytes += "\r\n" + reply.body;
    if (reply.mode == ZuBTestWebServer::Reply::Cut)
        bytes.chop(reply.body.size() / 2 + 1);
    socket->write(bytes);
    socket->disconnectFromHost();
}

} // namespace

QByteArray ZuBTestWebServer::Request::path() const
{
    const int query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QString ZuBTestWebServer::Request::query(const QString &key) const
{
    const int start = target.indexOf('?');
    if (start < 0)
        return QString();
    for (const QByteArray &pair : target.mid(start + 1).split('&')) {
        const int equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        if (QString::fromUtf8(QByteArray::fromPercentEncoding(name)) == key) {
            QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
            value.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        }
    }
    return QString();
}

ZuBTestWebServer::ZuBTestWebServer(Handler handler)
    : m_handler(std::move(handler))
{
}

ZuBTestWebServer::~ZuBTestWebServer()
{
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
            QMutexLocker locker(&m_lock);
            m_requests.append(request);
        }
        const Reply reply = m_handler(request);
        if (reply.mode == Reply::Silent)
            continue;
        const QPointer<QTcpSocket> guarded(socket);
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, socket, [guarded, reply]() { answer(guarded, reply); });
        else
            answer(guarded, reply);
    }
}
