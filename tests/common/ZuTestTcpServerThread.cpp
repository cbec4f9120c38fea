/*
 * Runs a listening socket and its connections in a thread of its own. Listen blocks until run has
 * reported the outcome; from then on the socket work happens in run's event loop.
 */
#include "ZuTestTcpServerThread.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

ZuTestTcpServerThread::~ZuTestTcpServerThread()
{
    Stop();
}

bool ZuTestTcpServerThread::Listen()
{
    start();
    m_ready.acquire();
    return m_port != 0;
}

void ZuTestTcpServerThread::Stop()
{
    quit();
    wait();
}

void ZuTestTcpServerThread::run()
{
    QTcpServer server;
    if (server.listen(QHostAddress::LocalHost, 0))
        m_port = server.serverPort();
    // Released on failure too, or Listen would block forever.
    m_ready.release();
    if (m_port == 0)
        return;

    // Connections made before this line are still reported, since the signal comes only once exec
    // runs.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server]() {
        while (QTcpSocket *socket = server.nextPendingConnection())
            OnConnection(socket);
    });
    exec();
}

void ZuTestTcpServerThread::OnConnection(QTcpSocket *socket)
{
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer]() {
        *buffer += socket->readAll();
        OnData(socket, *buffer);
    });
}
