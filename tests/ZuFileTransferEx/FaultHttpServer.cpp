#include "FaultHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray Header(const QByteArray &request, const QByteArray &name)
{
    for (const QByteArray &line : request.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

QByteArray Status(int code, const char *reason, const QList<QByteArray> &headers)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reason + "\r\n";
    for (const QByteArray &header : headers)
        head += header + "\r\n";
    return head + "\r\n";
}

} // namespace

FaultHttpServer::FaultHttpServer(const QByteArray &content, Fault fault)
    : _content(content), _fault(fault), _context(std::make_unique<QObject>())
{
    _context->moveToThread(&_thread);
    _thread.start();
    QMetaObject::invokeMethod(_context.get(), [this] { startListening(); }, Qt::BlockingQueuedConnection);
}

FaultHttpServer::~FaultHttpServer()
{
    QMetaObject::invokeMethod(
        _context.get(), [this] { qDeleteAll(_context->children()); }, Qt::BlockingQueuedConnection);
    _thread.quit();
    _thread.wait();
}

QString FaultHttpServer::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(_port.load());
}

QStringList FaultHttpServer::Requests() const
{
    QMutexLocker locker(&_mutex);
    return _requests;
}

void FaultHttpServer::startListening()
{
    auto *server = new QTcpServer(_context.get());
    server->listen(QHostAddress::LocalHost, 0);
    _port = server->serverPort();
    QObject::connect(server, &QTcpServer::newConnection, server, [this, server] {
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            socket->setParent(_context.get());
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { readRequest(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                _pending.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

void FaultHttpServer::readRequest(QTcpSocket *socket)
{
    QByteArray &pending = _pending[socket];
    pending += socket->readAll();
    const int end = pending.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QByteArray request = pending.left(end);
    pending.remove(0, end + 4);
    const QByteArray method = request.left(request.indexOf(' '));
    const QByteArray range = Header(request, "Range");
    {
        QMutexLocker locker(&_mutex);
        _requests.append(QString::fromLatin1(method + ' ' + range));
    }
    bool keepOpen = false;
    const QByteArray response = answer(method, range, Header(request, "If-Range"), &keepOpen);
    if (_fault == Trickles && method == "GET")
        return trickle(socket, response);
    socket->write(response);
    if (!keepOpen)
        socket->disconnectFromHost();
}

void FaultHttpServer::trickle(QTcpSocket *socket, const QByteArray &answer)
{
    const int bodyStart = answer.indexOf("\r\n\r\n") + 4;
    socket->write(answer.left(bodyStart));
    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<int>(bodyStart);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, answer, sent] {
        if (*sent >= answer.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(answer.mid((*sent)++, 1));
    });
    timer->start(100);
}

QByteArray FaultHttpServer::answer(const QByteArray &method, const QByteArray &range,
                                    const QByteArray &ifRange, bool *keepOpen)
{
    const qint64 size = _content.size();
    const QByteArray length = "Content-Length: " + QByteArray::number(size);
    QByteArray etag = "ETag: \"v1\"";
    const QList<QByteArray> common{"Connection: close", "Accept-Ranges: bytes"};

    if (method == "HEAD") {
        if (_fault == RedirectsHead)
            return Status(301, "Moved", common + QList<QByteArray>{"Location: /elsewhere", "Content-Length: 0"});
        QList<QByteArray> headers = common + QList<QByteArray>{etag};
        if (_fault != NoLength)
            headers.append(length);
        return Status(200, "OK", headers);
    }

    ++_gets;
    if (_fault == ChangesAfterFirstGet && _gets > 1)
        etag = "ETag: \"v2\"";
    if (_fault == RedirectsGet)
        return Status(302, "Found", common + QList<QByteArray>{"Location: /elsewhere", "Content-Length: 0"});
    if (_fault == Refuses)
        return Status(416, "Range Not Satisfiable",
                      common + QList<QByteArray>{"Content-Range: bytes */" + QByteArray::number(size),
                                                 "Content-Length: 0"});
    const bool whole = _fault == IgnoresRange || _fault == NoLength
                       || (!ifRange.isEmpty() && "ETag: " + ifRange != etag);
    if (whole) {
        QList<QByteArray> headers = common + QList<QByteArray>{etag};
        if (_fault != NoLength)
            headers.append(length);
        return Status(200, "OK", headers) + _content;
    }

    // "bytes=first-last", the last position cut at the end of the file.
    const QByteArray positions = range.mid(range.indexOf('=') + 1);
    qint64 first = positions.left(positions.indexOf('-')).toLongLong();
    const qint64 last = std::min(positions.mid(positions.indexOf('-') + 1).toLongLong(), size - 1);
    if (_fault == RangeElsewhere)
        ++first;
    QByteArray body = _content.mid(int(first), int(last - first + 1));
    const qint64 total = _fault == WrongTotal ? size + 1 : size;
    if (_fault == LongerBody)
        body += body;
    QByteArray head = Status(206, "Partial Content",
                             common + QList<QByteArray>{
                                 etag,
                                 "Content-Range: bytes " + QByteArray::number(first) + '-'
                                     + QByteArray::number(last) + '/' + QByteArray::number(total),
                                 "Content-Length: " + QByteArray::number(body.size())});
    if (_fault == Stalls) {
        *keepOpen = true;
        return head + body.left(10);
    }
    return head + body;
}
