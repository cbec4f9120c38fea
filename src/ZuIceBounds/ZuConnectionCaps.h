#pragma once

namespace zuicebounds {

// How many connections a server may keep open, below the process's descriptor limit: a server
// that runs out of descriptors stops accepting, and whoever holds them keeps everyone out.
class ZuConnectionCaps
{
public:
    // The descriptors the process has left now (its soft limit less those open), or a large
    // number when there is no limit.
    static int descriptorsLeft();
    // The process's descriptor limit (its soft limit), or 0 when it has none.
    static int descriptorLimit();
    // The descriptors open in the process, or 0 when that cannot be read.
    static int openDescriptors();
    // The accept queue of each listening socket (Ice.TCP.Backlog) for a process with limit
    // descriptors: a 16th of them, between 8 and 4096 (no limit: 0, the system's own). What the
    // queues hold when the server stops taking new connections still comes in (ZuAcceptPause).
    static int acceptQueue(int limit);
    // In all, for descriptorsLeft left: three quarters of them, less a reserve for what the server
    // opens besides (ReservedDescriptors, and one for each of its dispatchThreads: the file a call
    // opens); the last quarter is room for the connections on their way out (cuttingAtOnce). At
    // least 1.
    static int total(int descriptorsLeft, int dispatchThreads);
    // How many connections may be on their way out, cut, at once: the last quarter. At least 1.
    static int cuttingAtOnce(int descriptorsLeft);
    // From one address: wanted, but never more than half of total, so that one address never
    // keeps the others out. At least 1.
    static int perAddress(int total, int wanted);

    // The descriptors kept aside from the connections and their calls: the listening sockets and
    // Ice's own, opened once the bounds are made (about 16 were seen: its thread pools' selectors
    // and their wake-up pipes, the timer's), and connections being refused, which Ice closes on
    // its own threads.
    static constexpr int ReservedDescriptors = 24;
};

} // namespace zuicebounds
