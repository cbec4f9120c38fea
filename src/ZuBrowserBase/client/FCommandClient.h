#pragma once

#include "FCommand.h"
#include "FCommandReader.h"

#include <QAbstractSocket>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>

class QHostAddress;
class QHostInfo;
class QTcpSocket;

// The connection of one FTcpClient: a state machine driven by a 10 ms timer in the thread that
// created it. It connects only while commands are queued, writes them, stays connected and reads
// while replies are outstanding, and closes when none is.
//
//   Idle        a tick that finds commands queued                  -> Connect
//   Connect     a tick after the back-off: address chosen (a literal address directly, a name
//               through an asynchronous look-up), connect started  -> Connecting
//   Connecting  the socket connected                               -> Connected
//   Connected   a tick writes the queued commands (each one sent with a reply expected counts
//               one outstanding reply once written), reads when a reply is outstanding, and
//               with none outstanding closes                        -> Idle
//   any         a socket error, a failed look-up or a server that sends more than a frame's
//               maximum without a valid one: the outstanding replies of commands already written
//               are forgotten, then Connect after the back-off when commands are still queued,
//               else Idle
//
// The back-off after failed attempts starts at 200 ms and doubles up to 10 s; a connection that
// succeeds resets it. Each connection has a socket of its own, so a closing connection finishes
// sending in the background while the next one starts.
//
// The object is a QThread whose own thread runs only an idle event loop; the timer, the sockets
// and all slots belong to the creating thread, which must run an event loop.
class FCommandClient : public QThread
{
    Q_OBJECT

public:
    enum State { Idle = 0, Connect = 1, Connecting = 2, Connected = 3 };

    FCommandClient();
    ~FCommandClient() override;

    // May be called again: the next connect uses the new host and port.
    void SetServer(const QString &host, int port);
    // Thread-safe. Queues the command's frame; false when it cannot be framed.
    bool Enqueue(const FCommand &command, bool needReply);
    // Thread-safe: one reply has been handled. The outstanding count never drops below 0.
    void ReplyHandled();

signals:
    void RecvCommand(FCommand command);

protected:
    void run() override;

private slots:
    void TcpClientConnected();
    void SocketError(QAbstractSocket::SocketError error);
    void heartRun();

private:
    struct Pending
    {
        QByteArray frame;
        bool needReply;
    };

    void StartConnect();
    void HostLookedUp(const QHostInfo &info);
    void ConnectTo(const QHostAddress &address);
    void WriteQueued();
    void ReadReplies();
    void CloseConnection();
    void Fail(const QString &why);
    QTcpSocket *ReleaseSocket();
    bool HasQueued() const;

    QTimer m_timer;
    State m_state = Idle;
    QPointer<QTcpSocket> m_socket;
    mutable QMutex m_mutex; // guards the queue, the outstanding count, host and port
    QList<Pending> m_queue;
    int m_outstanding = 0;
    bool m_connectFlag = false;
    QString m_host;
    quint16 m_port = 0;
    QByteArray m_buffer;
    FCommandReader m_reader;
    int m_lookupId = -1;
    int m_failures = 0;
    QDeadlineTimer m_retryAt;
};
