/*
 * Moves queued command frames to a server and reply frames back. Enqueue and ReplyHandled only
 * touch the queue and the reply count under m_mutex; each timer tick then does the work of the
 * current state in heartRun, while socket and look-up callbacks end the Connecting state. Failures
 * of every kind end in Fail, which sets the back-off and picks the next state. The mutex is never
 * held across a socket call or a signal.
 */
#include "FCommandClient.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QMutexLocker>
#include <QTcpSocket>

namespace {

constexpr int TickMs = 10;
constexpr int FirstRetryMs = 200;
constexpr int MaxRetryMs = 10000;

} // namespace

FCommandClient::FCommandClient()
{
    connect(&m_timer, &QTimer::timeout, this, &FCommandClient::heartRun);
    m_timer.start(TickMs);
}

FCommandClient::~FCommandClient()
{
    m_timer.stop();
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    if (m_socket)
        m_socket->disconnectFromHost();
    // A QThread must not be destroyed while its thread still runs, hence the wait.
    quit();
    wait();
}

void FCommandClient::SetServer(const QString &host, int port)
{
    QMutexLocker locker(&m_mutex);
    m_host = host;
    m_port = quint16(port);
    m_connectFlag = true;
}

bool FCommandClient::Enqueue(const FCommand &command, bool needReply)
{
    QByteArray frame = command.ToByteArray();
    if (frame.isEmpty())
        return false;
    QMutexLocker locker(&m_mutex);
    m_queue.append(Pending{std::move(frame), needReply});
    return true;
}

void FCommandClient::ReplyHandled()
{
    QMutexLocker locker(&m_mutex);
    if (m_outstanding > 0)
        --m_outstanding;
}

void FCommandClient::run()
{
    exec();
}

void FCommandClient::heartRun()
{
    {
        QMutexLocker locker(&m_mutex);
        // Until SetServer has been called the ticks do nothing; commands queued earlier simply
        // wait.
        if (!m_connectFlag)
            return;
    }
    switch (m_state) {
    case Idle:
        if (HasQueued())
            m_state = Connect;
        break;
    case Connect:
        // A default-constructed deadline counts as expired, so the first connect is not delayed.
        if (m_retryAt.hasExpired())
            StartConnect();
        break;
    case Connecting:
        break;
    case Connected: {
        // Writing comes before the count is read: a command just written with a reply expected
        // keeps the connection open, while a batch that leaves nothing outstanding is followed by
        // the close in this same tick.
        WriteQueued();
        int outstanding;
        {
            QMutexLocker locker(&m_mutex);
            outstanding = m_outstanding;
        }
        if (outstanding > 0)
            ReadReplies();
        else
            CloseConnection();
        break;
    }
    }
}

void FCommandClient::StartConnect()
{
    QString host;
    {
        QMutexLocker locker(&m_mutex);
        host = m_host;
    }
    // A half-received frame of the previous connection must not be joined to the bytes of the new
    // one.
    m_buffer.clear();
    m_reader.Reset();
    m_state = Connecting;

    QHostAddress literal;
    if (literal.setAddress(host)) {
        ConnectTo(literal);
        return;
    }
    m_lookupId = QHostInfo::lookupHost(host, this, &FCommandClient::HostLookedUp);
}

void FCommandClient::HostLookedUp(const QHostInfo &info)
{
    // Only the look-up started last may go on to connect, and only while its attempt is still
    // waiting.
    if (info.lookupId() != m_lookupId || m_state != Connecting)
        return;
    m_lookupId = -1;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        Fail(QStringLiteral("cannot resolve %1: %2").arg(info.hostName(), info.errorString()));
        return;
    }
    ConnectTo(info.addresses().first());
}

void FCommandClient::ConnectTo(const QHostAddress &address)
{
    quint16 port;
    {
        QMutexLocker locker(&m_mutex);
        port = m_port;
    }
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &FCommandClient::TcpClientConnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &FCommandClient::SocketError);
    m_socket->connectToHost(address, port, QIODevice::ReadWrite);
}

void FCommandClient::TcpClientConnected()
{
    if (m_state != Connecting || sender() != m_socket)
        return;
    m_state = Connected;
    m_failures = 0;
}

void FCommandClient::SocketError(QAbstractSocket::SocketError error)
{
    if (sender() != m_socket)
        return;
    bool outstanding;
    {
        QMutexLocker locker(&m_mutex);
        outstanding = m_outstanding > 0;
    }
    if (error == QAbstractSocket::RemoteHostClosedError && m_state == Connected && !outstanding) {
        // The server let a connection go that owed us nothing: no failure.
        CloseConnection();
        return;
    }
    Fail(m_socket->errorString());
}

void FCommandClient::WriteQueued()
{
    QList<Pending> batch;
    {
        QMutexLocker locker(&m_mutex);
        // Taking the whole queue in one swap keeps the socket writes outside the lock, so Enqueue
        // in another thread does not wait for them.
        batch.swap(m_queue);
    }
    int replies = 0;
    for (const Pending &pending : qAsConst(batch)) {
        m_socket->write(pending.frame);
        if (pending.needReply)
            ++replies;
    }
    QMutexLocker locker(&m_mutex);
    m_outstanding += replies;
}

void FCommandClient::ReadReplies()
{
    const QByteArray bytes = m_socket->readAll();
    if (bytes.isEmpty())
        return;
    m_buffer += bytes;
    if (!m_reader.Read(m_buffer, [this](FCommand &command) { emit RecvCommand(command); }))
        Fail(QStringLiteral("the server sent too much without a valid frame"));
}

void FCommandClient::CloseConnection()
{
    QTcpSocket *socket = ReleaseSocket();
    m_state = Idle;
    if (!socket)
        return;
    // The released socket now deletes itself once its pending bytes are sent or an error ends it.
    // If it is already unconnected, no disconnected signal will come, so it is deleted directly
    // below.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

void FCommandClient::Fail(const QString &why)
{
    QString server;
    {
        QMutexLocker locker(&m_mutex);
        m_outstanding = 0;
        server = m_host + QLatin1Char(':') + QString::number(m_port);
    }
    qWarning("FCommandClient: connection to %s failed: %s", qPrintable(server), qPrintable(why));
    // The socket is released before abort so that its signals cannot re-enter this object, and
    // deleted later because Fail may be running inside one of them.
    if (QTcpSocket *socket = ReleaseSocket()) {
        socket->abort();
        socket->deleteLater();
    }
    m_buffer.clear();
    m_reader.Reset();
    ++m_failures;
    // Failures 1, 2 and 3 wait 200, 400 and 800 ms; the 7th would give 12800 and is cut to 10000.
    // Limiting the shift to 10 keeps the product within int however long the failures go on.
    m_retryAt.setRemainingTime(qMin(MaxRetryMs, FirstRetryMs << qMin(m_failures - 1, 10)));
    m_state = HasQueued() ? Connect : Idle;
}

QTcpSocket *FCommandClient::ReleaseSocket()
{
    QTcpSocket *socket = m_socket;
    m_socket.clear();
    if (socket)
        socket->disconnect(this);
    return socket;
}

bool FCommandClient::HasQueued() const
{
    QMutexLocker locker(&m_mutex);
    return !m_queue.isEmpty();
}
