#pragma once

#include "zubrowserbase_global.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>

class FTcpDealer;
class QTcpSocket;
class QTimer;

// One accepted connection of a command server, living in its worker's thread: the socket, the
// receive buffer, the idle timer and the connection's own dealer.
//
// Received bytes go to the dealer, which returns what it keeps. The idle count rises by one per
// tick (10 s unless set otherwise) and falls to 0 whenever the dealer took a frame, valid or
// not, off the buffer (FTcpDealer::TookFrame; junk thrown away is no frame); above 10 the
// connection is closed. It is also closed on any socket error (the peer
// closing included), when its buffer exceeds MaxBufferSize, or when the dealer asks. Closing
// emits DeleteMe exactly once; the worker then destroys the container.
class ZUBROWSERBASE_EXPORT FTcpDealerContainer : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxBufferSize = 8 * 1024 * 1024;
    static constexpr int MaxIdleTicks = 10;

    // Takes ownership of dealer. The socket takes the descriptor as a connected socket.
    FTcpDealerContainer(int socketDescriptor, std::unique_ptr<FTcpDealer> dealer);
    ~FTcpDealerContainer() override;

    // False when the socket did not accept the descriptor.
    bool IsOpen() const;
    qint64 Write(const QByteArray &bytes);
    // Emits DeleteMe unless it has been emitted already.
    void Close();

    // The idle tick of connections accepted from now on (tests shorten it).
    static void SetIdleTickInterval(int ms);
    static int IdleTickInterval();

signals:
    void DeleteMe(FTcpDealerContainer *container);

private slots:
    void RecvBuffer();
    void SocketError(QAbstractSocket::SocketError error);
    void HeartRun();

private:
    static std::atomic<int> s_idleTickMs;

    QTimer *m_timer = nullptr;
    int m_idleCount = 0;
    int m_socketDescriptor;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_buffer;
    std::unique_ptr<FTcpDealer> m_dealer;
    bool m_closed = false;
};
