#pragma once

#include <Ice/Properties.h>

namespace zuicebounds {

// How a client gives a plain TCP connection to a bounded server up. A crowded server's short
// queue of connections to accept (ZuServerBounds) may be full when the client's last handshake
// packet comes: the kernel drops that packet, the connection looks made from the client, and Ice
// waits for the server's first message, which comes only once the server's kernel has sent its
// half of the handshake again (after 1 s, then 3 s), often past the call's time. A connection not
// up within a Tries-th of the call's time is given up: Ice tries the proxy's next endpoint, then
// the first again, as often as that time allows. A request is sent again only where Ice sends it
// again anyway (one the server never took, or an idempotent one), up to three times now instead
// of once. A TLS connection is not left so (the client's first bytes complete it), and its
// handshake keeps the whole time, however busy the server.
class ZuConnectTries
{
public:
    static constexpr int Tries = 3;
    // Ice.RetryIntervals: tries that fail at once (a connection refused, or closed by a server
    // short of room) wait a little before the next, so a crowded server is not asked again and
    // again in the same instant.
    static const char *const RetryIntervals;

    // Sets Ice.Override.ConnectTimeout and Ice.RetryIntervals on a client's properties for calls
    // bounded by callMs over plain TCP; nothing when secure or callMs is 0 or less (no bound).
    static void Apply(const Ice::PropertiesPtr &properties, int callMs, bool secure);
};

} // namespace zuicebounds
