#pragma once

namespace zuicebounds {

// How many connections a server may keep open, below the process's descriptor limit: a server
// that runs out of descriptors stops accepting, and whoever holds them keeps everyone out.
class ZuConnectionCaps
{
public:
    // In all: three quarters of the descriptors the process has left now (its soft limit less
    // those open), less a reserve for what the server opens besides (its listening sockets, Ice's
    // own, the files its calls open); the last quarter is room for connections on their way out.
    // At least 1.
    static int total();
    // From one address: wanted, but never more than half of total, so that one address never
    // keeps the others out. At least 1.
    static int perAddress(int total, int wanted);

    // The descriptors kept aside from the connections.
    static const int ReservedDescriptors = 16;
};

} // namespace zuicebounds
