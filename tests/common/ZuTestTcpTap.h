#pragma once

#include "ZuTestTcpServerThread.h"

#include <QByteArray>
#include <QMutex>

#include <atomic>

namespace zutest {

// A TCP relay on 127.0.0.1 (a free port) in front of a port of 127.0.0.1, with an event loop in a
// thread of its own, that keeps a copy of every byte it passes on, either way: what a capture of
// those connections on loopback would show. Put a peer's proxy on ListeningPort() instead of the
// target's; Listen starts it. Hold makes it a relay that has stopped answering: from then on it
// still takes every byte, either way, but passes none on and closes nothing, as a relay or a
// network that has lost the far side without a word. HoldFirst does so for the first connections
// only, which never reach the target: as a client sees a connection the server's kernel has not
// handed over yet (its accept queue was full when the client's last handshake packet came).
class ZuTestTcpTap : public ZuTestTcpServerThread
{
public:
    explicit ZuTestTcpTap(quint16 targetPort);
    ~ZuTestTcpTap() override;

    // Every byte passed on so far, both ways, in the order the chunks arrived.
    QByteArray Captured() const;
    // The connections accepted so far.
    int Connections() const;
    // Passes nothing on any more, and no close either (see above); for good.
    void Hold();
    // The first count connections (from now on, before any is accepted) are held so; later ones
    // are passed on.
    void HoldFirst(int count);

protected:
    void OnConnection(QTcpSocket *in) override;

private:
    void Keep(const QByteArray &bytes);

    const quint16 m_targetPort;
    std::atomic<bool> m_held{false};
    mutable QMutex m_mutex;
    QByteArray m_captured;
    int m_connections = 0;
    std::atomic<int> m_holdFirst{0};
};

} // namespace zutest
