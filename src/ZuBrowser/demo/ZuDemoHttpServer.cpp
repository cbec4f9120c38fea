/*
 * Serves HTTP from a thread with its own event loop: it gathers the bytes of a connection until
 * the parser decides, then sends one reply. listen() stores address and port, starts the thread
 * and blocks until run() has a port or an error, so it is meant to be called once per object. The
 * TCP server lives on run()'s stack, so it and its sockets belong to that thread, and the handler
 * is called there.
 */
#include "ZuDemoHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

void send(QTcpSocket *socket, const ZuDemoHttpServer::Reply &reply)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + ZuDemoHttpRequest::reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        bytes += "Content-Type: " + reply.contentType + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(bytes + reply.body);
    // Closes after the pending bytes are written, so the reply is not cut off.
    socket->disconnectFromHost();
}

} // namespace

ZuDemoHttpServer::ZuDemoHttpServer(Handler handler)
    : m_handler(std::move(handler))
{
}

ZuDemoHttpServer::~ZuDemoHttpServer()
{
    // quit() ends exec(), and wait() keeps the members alive until run() has returned, since the
    // thread uses them.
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
    // Releases the caller blocked in listen(). Port and error must be set before this, as the
    // other thread reads them without a lock; they do not change afterwards. Port 0 marks failure.
    m_ready.release();
    if (m_port == 0)
        return;

    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server]() {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            // One request per connection: what follows its answer is dropped.
            auto received = std::make_shared<QByteArray>();
            // Buffer and flag are shared with the lambda below and go when the socket's connection
            // to it goes.
            auto answered = std::make_shared<bool>(false);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received, answered]() {
                if (*answered) {
                    socket->readAll();
                    return;
                }
                *received += socket->readAll();
                Request request;
                // Parses the whole buffer again at every arrival, as a request may come in several
                // pieces.
                const Request::Parse result = Request::parse(*received, &request);
                if (result == Request::Parse::Incomplete)
                    return;
                *answered = true;
                received->clear();
                send(socket, result == Request::Parse::Complete ? m_handler(request) : text(400, "bad request\n"));
            });
        }
    });
    exec();
}
