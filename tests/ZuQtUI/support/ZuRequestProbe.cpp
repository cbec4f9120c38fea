/*
 * Serves canned HTTP answers on the loopback address and notes each requested path; everything
 * after the constructor is driven by socket signals, so the test has to keep its event loop
 * running.
 */
#include "ZuRequestProbe.h"

#include <QTcpSocket>

namespace zutest {

ZuRequestProbe::ZuRequestProbe()
{
    connect(&m_server, &QTcpServer::newConnection, this, &ZuRequestProbe::accept);
    // Port 0 lets the system choose a free port, which baseUrl() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
}

ZuRequestProbe::~ZuRequestProbe() = default;

QString ZuRequestProbe::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void ZuRequestProbe::answer(const QString &path, const QByteArray &contentType, const QByteArray &content)
{
    m_answers.insert(path, "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: "
                               + QByteArray::number(content.size()) + "\r\nConnection: close\r\n\r\n" + content);
}

void ZuRequestProbe::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() {
            // A request may arrive in pieces; nothing is read until its first line is complete.
            if (!socket->canReadLine())
                return;
            // "GET /path HTTP/1.1"
            const QList<QByteArray> parts = socket->readLine().trimmed().split(' ');
            m_paths << QString::fromUtf8(parts.value(1));
            // The headers that have arrived are dropped, since the path alone decides the answer.
            socket->readAll();
            socket->write(m_answers.value(m_paths.last(),
                                          "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

} // namespace zutest
