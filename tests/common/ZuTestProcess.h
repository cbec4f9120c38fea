#pragma once

#include <QProcess>

namespace zutest {

// True when a TCP connection to 127.0.0.1:port is accepted within 200 ms.
bool Accepts(quint16 port);

// Waits until process accepts connections on 127.0.0.1:port, at most timeoutMs; false when the
// time is up or the process ended first.
bool WaitUntilListening(const QProcess &process, quint16 port, int timeoutMs = 10000);

// Marks every open descriptor of this process above standard error close-on-exec, so that a
// program started next inherits none of them. Ice opens its sockets without that mark: a router
// started after a server of the test would otherwise hold the server's listening socket, keep its
// port taken once the server is gone, and queue connections to it that nobody accepts.
void KeepDescriptorsFromChildren();

// Asks process to end (SIGTERM) and kills it when it has not ended within terminateWaitMs;
// returns once it has ended (at most 5 s after the kill).
void EndProcess(QProcess &process, int terminateWaitMs = 5000);

} // namespace zutest
