#pragma once

#include <QHostAddress>
#include <QTcpServer>

namespace zutest {

// A TCP port on 127.0.0.1 that was free a moment ago. Prefer port 0 where the server can report
// its own port; use this only for programs that must be told a port up front.
inline quint16 FreePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace zutest
