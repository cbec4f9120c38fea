#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace zuboundstest {

// What the tests read of a child server from outside, without touching its connections.
class ZuBoundsTestProbe
{
public:
    // A value of /proc/<pid>/status, in bytes: "VmRSS" (what the process holds now) or "VmHWM"
    // (the most it has held); -1 when it cannot be read.
    static qint64 Memory(qint64 pid, const QByteArray &field);
    // Whether the server's end of the TCP connection from peerPort to serverPort on the loopback
    // is still established: once the server has closed it, it is not, although what the server
    // had sent may still be on its way to the peer.
    static bool ServerKeeps(quint16 serverPort, quint16 peerPort);
    // How many connections to serverPort the server's ends keep established.
    static int Established(quint16 serverPort);
    // The descriptors the process holds.
    static int Descriptors(qint64 pid);
    // The processor time the process has used, in milliseconds.
    static qint64 CpuMs(qint64 pid);
};

} // namespace zuboundstest
