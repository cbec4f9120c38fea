#include "ZuDemoHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace {

const int MaxHeadSize = 16 * 1024;
const int MaxBodySize = 1024 * 1024;

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

void send(QTcpSocket *socket, const ZuDemoHttpServer::Reply &reply)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        bytes += "Content-Type: " + reply.contentType + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(bytes + reply.body);
    socket->disconnectFromHost();
}

// What the bytes received so far hold: a whole request, not yet one, or something that is no
// request of ours.
enum class Parse { Complete, Incomplete, Refused };

Parse parse(const QByteArray &data, ZuDemoHttpServer::Request *request)
{
    const int headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return data.size() > MaxHeadSize ? Parse::Refused : Parse::Incomplete;
    if (headEnd > MaxHeadSize)
        return Parse::Refused;
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    if (first.size() != 3 || !first.at(2).startsWith("HTTP/1.") || !first.at(1).startsWith('/'))
        return Parse::Refused;
    request->method = first.at(0);
    request->target = first.at(1);
    request->headers.clear();
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon <= 0)
            return Parse::Refused;
        request->headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    bool ok = true;
    const QByteArray lengthText = request->headers.value("content-length", "0");
    const int length = lengthText.toInt(&ok);
    if (!ok || length < 0 || length > MaxBodySize)
        return Parse::Refused;
    if (data.size() < headEnd + 4 + length)
        return Parse::Incomplete;
    request->body = data.mid(headEnd + 4, length);
    return Parse::Complete;
}

} // namespace

QByteArray ZuDemoHttpServer::Request::path() const
{
    const int query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QString ZuDemoHttpServer::Request::query(const QString &key) const
{
    const int start = target.indexOf('?');
    if (start < 0)
        return QString();
    return QUrlQuery(QString::fromUtf8(target.mid(start + 1))).queryItemValue(key, QUrl::FullyDecoded);
}

ZuDemoHttpServer::ZuDemoHttpServer(Handler handler)
    : m_handler(std::move(handler))
{
}

ZuDemoHttpServer::~ZuDemoHttpServer()
{
    quit();
    wait();
}

bool ZuDemoHttpServer::listen(const QHostAddress &address, quint16 port)
{
    m_address = address;
    m_requestedPort = port;
    start();
    m_ready.acquire();
    return m_port != 0;
}

ZuDemoHttpServer::Reply ZuDemoHttpServer::text(int status, const QByteArray &body)
{
    return Reply{status, "text/plain; charset=utf-8", body};
}

void ZuDemoHttpServer::run()
{
    QTcpServer server;
    if (server.listen(m_address, m_requestedPort))
        m_port = server.serverPort();
    else
        m_error = server.errorString();
    m_ready.release();
    if (m_port == 0)
        return;

    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server]() {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            // One request per connection: what follows its answer is dropped.
            auto received = std::make_shared<QByteArray>();
            auto answered = std::make_shared<bool>(false);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received, answered]() {
                if (*answered) {
                    socket->readAll();
                    return;
                }
                *received += socket->readAll();
                Request request;
                const Parse result = parse(*received, &request);
                if (result == Parse::Incomplete)
                    return;
                *answered = true;
                received->clear();
                send(socket, result == Parse::Complete ? m_handler(request) : text(400, "bad request\n"));
            });
        }
    });
    exec();
}
