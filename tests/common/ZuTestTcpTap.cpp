#include "ZuTestTcpTap.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpSocket>

#include <memory>

namespace zutest {

ZuTestTcpTap::ZuTestTcpTap(quint16 targetPort)
    : m_targetPort(targetPort)
{
}

ZuTestTcpTap::~ZuTestTcpTap()
{
    Stop();
}

QByteArray ZuTestTcpTap::Captured() const
{
    QMutexLocker lock(&m_mutex);
    return m_captured;
}

int ZuTestTcpTap::Connections() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

void ZuTestTcpTap::Hold()
{
    // Relayed connections stay open but go silent: bytes are still captured but no longer passed
    // on, and a close on one side is not mirrored.
    m_held = true;
}

void ZuTestTcpTap::HoldFirst(int count)
{
    m_holdFirst = count;
}

void ZuTestTcpTap::Keep(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    m_captured += bytes;
}

void ZuTestTcpTap::OnConnection(QTcpSocket *in)
{
    int connection = 0;
    {
        QMutexLocker lock(&m_mutex);
        connection = ++m_connections;
    }
    // Connections count from 1, so HoldFirst(2) silences the first two and relays the third.
    if (connection <= m_holdFirst) {
        // Taken, read and never answered; it closes with the thread.
        QObject::connect(in, &QTcpSocket::readyRead, in, [this, in]() { Keep(in->readAll()); });
        return;
    }
    // Owned like the accepted socket, so whatever is left goes with the thread.
    QTcpSocket *out = new QTcpSocket(in->parent());
    // What arrives before the target has accepted waits here.
    auto early = std::make_shared<QByteArray>();
    const auto pass = [this](QTcpSocket *from, QTcpSocket *to, QByteArray *pending) {
        const QByteArray bytes = from->readAll();
        Keep(bytes);
        if (m_held)
            return;
        if (pending)
            *pending += bytes;
        else
            to->write(bytes);
    };
    QObject::connect(in, &QTcpSocket::readyRead, in, [=]() {
        pass(in, out, out->state() == QAbstractSocket::ConnectedState ? nullptr : early.get());
    });
    QObject::connect(out, &QTcpSocket::connected, out, [=]() {
        if (m_held)
            return;
        // The handlers share one thread, so these bytes go out before any written directly and the
        // order is kept.
        out->write(*early);
        early->clear();
    });
    QObject::connect(out, &QTcpSocket::readyRead, out, [=]() { pass(out, in, nullptr); });
    const auto closeBoth = [=]() {
        if (m_held)
            return;
        in->disconnectFromHost();
        out->disconnectFromHost();
    };
    QObject::connect(in, &QTcpSocket::disconnected, out, closeBoth);
    QObject::connect(out, &QTcpSocket::disconnected, in, closeBoth);
    // A refused connection to the target emits no disconnected signal, so this is what closes the
    // client's side then.
    QObject::connect(out, &QTcpSocket::errorOccurred, in, closeBoth);
    out->connectToHost(QHostAddress::LocalHost, m_targetPort);
}

} // namespace zutest
