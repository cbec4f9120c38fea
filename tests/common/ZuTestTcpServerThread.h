#pragma once

#include <QByteArray>
#include <QSemaphore>
#include <QThread>

class QTcpSocket;

// A TCP server on 127.0.0.1 (port 0) with an event loop in a thread of its own: the skeleton of
// the tests' small HTTP servers. Each connection's bytes are collected in a buffer of its own and
// handed to OnData in the server's thread, which takes what forms a request and answers on the
// socket; a subclass that handles its connections otherwise overrides OnConnection. A subclass
// calls Stop() in its destructor, before its own members go.
class ZuTestTcpServerThread : public QThread
{
public:
    ZuTestTcpServerThread() = default;
    ~ZuTestTcpServerThread() override;

    // Starts the thread and listens; false when no port could be had.
    bool Listen();
    quint16 ListeningPort() const { return m_port; }
    // Ends the event loop and waits for the thread.
    void Stop();

protected:
    // In the server's thread, for each accepted connection (the socket belongs to the server and
    // goes with the thread at the latest): collects its bytes for OnData.
    virtual void OnConnection(QTcpSocket *socket);
    // In the server's thread, after bytes arrived on socket: buffer holds what was not taken yet.
    virtual void OnData(QTcpSocket *, QByteArray &) {}

private:
    void run() override;

    QSemaphore m_ready;
    quint16 m_port = 0;
};
