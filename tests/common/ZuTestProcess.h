#pragma once

#include <QProcess>

namespace zutest {

// True when a TCP connection to 127.0.0.1:port is accepted within 200 ms.
bool Accepts(quint16 port);

// Waits until process accepts connections on 127.0.0.1:port, at most timeoutMs; false when the
// time is up or the process ended first.
bool WaitUntilListening(const QProcess &process, quint16 port, int timeoutMs = 10000);

// Asks process to end (SIGTERM) and kills it when it has not ended within 5 s; returns once it
// has ended (at most 10 s).
void EndProcess(QProcess &process);

} // namespace zutest
