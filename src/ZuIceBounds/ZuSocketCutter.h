#pragma once

#include "ZuBoundedConnection.h"

#include <functional>
#include <mutex>
#include <vector>

namespace zuicebounds {

// Cuts the connections that must go, off Ice's threads: one Ice has handed something of over is
// closed through Ice's handle of it, at once (told first, when asked, with Ice's close message:
// its peer then sends again what it sent meanwhile, which the server never took); the others by
// shutting their sockets down
// (ZuOwnSockets::cut). A TLS connection's descriptor is known from its handshake, a TCP one's is
// looked up among the process's descriptors by its ends, in one pass for every connection of the
// server whose descriptor is not known yet, so that most cuts need no pass of their own. A
// connection whose socket is not found any more has gone by itself.
class ZuSocketCutter
{
public:
    // Thread-safe.
    void add(const ZuBoundedConnectionPtr &victim, bool tellPeer = false);
    bool pending() const;
    // Cuts what waits; unknown gives the server's connections whose descriptors are not known,
    // to look up by the way when a pass is needed.
    void run(const std::function<std::vector<ZuBoundedConnectionPtr>()> &unknown);

private:
    mutable std::mutex m_mutex;
    struct Victim
    {
        ZuBoundedConnectionPtr connection;
        bool tellPeer = false;
    };
    std::vector<Victim> m_victims;
};

} // namespace zuicebounds
