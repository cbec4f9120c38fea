#pragma once

#include <cstdint>
#include <string>

namespace zuicebounds {

// What one server lets its peers make it hold, and for how long.
struct ZuBoundsSettings
{
    // What one connection may make the server hold: requests read and not yet served, answers
    // made and not yet written. Three times what the suite's own file client keeps in flight on
    // one connection at most (16 MiB in all, spread over four connections), so that its full
    // read-ahead never comes near it.
    static constexpr std::int64_t DefaultHeldBytes = std::int64_t(12) << 20;
    // What all connections together may make it hold: three times the file client's full
    // read-ahead (16 MiB for one transfer, whatever its speed), so that with the server's own
    // share (its threads, their heaps) and what connections being closed hold until Ice has
    // closed them, it stays within 128 MiB of its idle level.
    static constexpr std::int64_t DefaultServerBytes = std::int64_t(48) << 20;
    // The connections one address may keep open at most (fewer when the descriptor limit leaves
    // less): 64 of the engine's transfers at once (four connections each), or 25 browsers (ten
    // each) behind one address.
    static constexpr int DefaultConnectionsPerAddress = 256;

    std::int64_t heldBytes = DefaultHeldBytes;
    std::int64_t serverBytes = DefaultServerBytes;
    // The idle bound in seconds: how long a message may take to arrive, header included, and how
    // long a connection may stay silent while nothing of it is under way.
    int idleSeconds = 10;
    // The adapter whose connections are bounded; empty: every adapter.
    std::string adapterName;
    // Above 0: the connections to adapterName live no longer than this, whatever their peers do.
    int lifetimeSeconds = 0;
    // The connections kept open at most, from one address and in all; 0: from the process's
    // descriptor limit when the bounds are made (ZuConnectionCaps).
    int connectionsPerAddress = 0;
    int connections = 0;
};

} // namespace zuicebounds
