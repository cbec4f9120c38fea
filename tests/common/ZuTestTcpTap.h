#pragma once

#include <QByteArray>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

namespace zutest {

// A TCP relay on 127.0.0.1 (a free port) in front of a port of 127.0.0.1, with an event loop in a
// thread of its own, that keeps a copy of every byte it passes on, either way: what a capture of
// those connections on loopback would show. Put a peer's proxy on Port() instead of the target's.
class ZuTestTcpTap : public QThread
{
public:
    explicit ZuTestTcpTap(quint16 targetPort);
    ~ZuTestTcpTap() override;

    // Starts the thread and listens; false when no port could be had.
    bool Listen();
    quint16 Port() const { return m_port; }
    // Every byte passed on so far, both ways, in the order the chunks arrived.
    QByteArray Captured() const;
    // The connections accepted so far.
    int Connections() const;
    // Ends the event loop (and with it every relayed connection) and waits for the thread.
    void Stop();

private:
    void run() override;
    void Keep(const QByteArray &bytes);

    const quint16 m_targetPort;
    QSemaphore m_ready;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QByteArray m_captured;
    int m_connections = 0;
};

} // namespace zutest
