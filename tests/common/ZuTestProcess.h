#pragma once

#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>

namespace zutest {

// True when the process with that id holds a listening IPv4 TCP socket on port.
bool ListensOn(qint64 pid, quint16 port);

// The IPv4 TCP sockets, in any state, whose own port is one of ports: on a server's ports, the
// connections it has a socket for (made, being made or closing), each by its own port and its
// peer's (PortPair: a peer's port may be in use towards two ports at once), told as the kernel
// shows it: its state (hex: 01 made, 03 being made, 04-0B closing), its send and receive queues,
// its timer, its retransmissions and its inode (0 while it waits in its listening socket's accept
// queue).
QHash<quint32, QByteArray> SocketsOn(const QList<quint16> &ports);
inline quint32 PortPair(quint16 own, quint16 peer)
{
    return quint32(own) << 16 | peer;
}

// Waits until process itself listens on port, at most timeoutMs; false when the time is up or the
// process ended first. A port chosen free may be taken by another program before the process
// binds it (the process then retries or gives up): a connection that is accepted does not tell
// whose it is.
bool WaitUntilListening(const QProcess &process, quint16 port, int timeoutMs = 10000);

// Reads process's standard output until it has said word, the process ended or timeoutMs passed;
// answers all it read (which holds word when it was said).
QByteArray WaitUntilSaid(QProcess &process, const QByteArray &word, int timeoutMs = 20000);

// Marks every open descriptor of this process above standard error close-on-exec, so that a
// program started next inherits none of them. Ice opens its sockets without that mark: a router
// started after a server of the test would otherwise hold the server's listening socket, keep its
// port taken once the server is gone, and queue connections to it that nobody accepts.
void KeepDescriptorsFromChildren();

// Preloads library (LD_PRELOAD) into the programs started with environment. A program built with
// AddressSanitizer refuses to run unless the sanitizer's runtime comes first among the libraries
// it loads; the libraries the tests preload take over no call the sanitizer watches, so for those
// programs that check is turned off.
void Preload(QProcessEnvironment &environment, const QString &library);

// Asks process to end (SIGTERM) and kills it when it has not ended within terminateWaitMs;
// returns once it has ended (at most 5 s after the kill).
void EndProcess(QProcess &process, int terminateWaitMs = 5000);

} // namespace zutest
