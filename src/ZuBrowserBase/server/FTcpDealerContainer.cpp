/*
 * Moves bytes between one socket and its dealer and decides when the connection ends. Incoming
 * bytes are appended to the buffer, the dealer returns the rest it wants to keep, and socket
 * errors, idle ticks and an oversized rest all end in Close, which reports to the owner instead of
 * deleting anything itself.
 */
#include "FTcpDealerContainer.h"
#include "FTcpDealer.h"

#include <QTcpSocket>
#include <QTimer>

// Atomic because worker threads read it while another thread may set it; a timer already running
// keeps its interval.
std::atomic<int> FTcpDealerContainer::s_idleTickMs{10000};

FTcpDealerContainer::FTcpDealerContainer(int socketDescriptor, std::unique_ptr<FTcpDealer> dealer)
    : m_socketDescriptor(socketDescriptor)
    , m_socket(new QTcpSocket(this))
    , m_dealer(std::move(dealer))
{
    m_dealer->SetParent(this);
    if (!m_socket->setSocketDescriptor(socketDescriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        qWarning("FTcpDealerContainer: socket %d not accepted: %s", socketDescriptor,
                 qPrintable(m_socket->errorString()));
        delete m_socket;
        // The null socket is what IsOpen reports, and m_closed keeps a later Close from emitting
        // DeleteMe for a container its worker does not store.
        m_socket = nullptr;
        m_closed = true;
        return;
    }
    m_timer = new QTimer(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &FTcpDealerContainer::RecvBuffer);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &FTcpDealerContainer::SocketError);
    connect(m_socket, &QTcpSocket::disconnected, this, &FTcpDealerContainer::Close);
    connect(m_timer, &QTimer::timeout, this, &FTcpDealerContainer::HeartRun);
    m_timer->start(s_idleTickMs.load());
}

FTcpDealerContainer::~FTcpDealerContainer()
{
    // The dealer and its handlers go before the socket they write to.
    m_dealer.reset();
}

bool FTcpDealerContainer::IsOpen() const
{
    return m_socket != nullptr;
}

qint64 FTcpDealerContainer::Write(const QByteArray &bytes)
{
    return m_socket ? m_socket->write(bytes) : -1;
}

void FTcpDealerContainer::Close()
{
    if (m_closed)
        return;
    // Set before the signal, so a second cause, such as disconnected following an error, emits
    // nothing more.
    m_closed = true;
    if (m_timer)
        m_timer->stop();
    emit DeleteMe(this);
}

void FTcpDealerContainer::SetIdleTickInterval(int ms)
{
    s_idleTickMs = ms;
}

int FTcpDealerContainer::IdleTickInterval()
{
    return s_idleTickMs;
}

void FTcpDealerContainer::RecvBuffer()
{
    const QByteArray bytes = m_socket->readAll();
    // After Close the container lives until the queued removal runs; bytes arriving in between are
    // read and dropped.
    if (bytes.isEmpty() || m_closed)
        return;
    m_buffer += bytes;
    // Measured after appending: with 100 bytes kept and 50 new ones the dealer starts from 150, so
    // a rest of 120 still shows that bytes were taken.
    const int before = m_buffer.size();
    m_buffer = m_dealer->DealBuffer(m_buffer);
    if (m_dealer->TookFrame(before, m_buffer.size()))
        m_idleCount = 0;
    // The limit applies to what the dealer left over, not to what arrived.
    if (m_buffer.size() > MaxBufferSize) {
        qWarning("FTcpDealerContainer: socket %d dropped: more than %d bytes pending", m_socketDescriptor, MaxBufferSize);
        Close();
    }
}

void FTcpDealerContainer::SocketError(QAbstractSocket::SocketError)
{
    Close();
}

void FTcpDealerContainer::HeartRun()
{
    // With a limit of 10 the eleventh tick without a frame closes the connection, about 110 s at
    // the default interval.
    if (++m_idleCount > MaxIdleTicks)
        Close();
}
