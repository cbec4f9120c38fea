#pragma once

#include <Ice/Initialize.h>

#include <string>

namespace zuicebounds {

// What every Ice server of the suite holds for one peer at most, set up alike for each: the
// requests and answers a connection makes it hold (ZuConnectionBounds), and how long a message
// that has begun to arrive or to leave may stand still (the time-out of every TCP and SSL
// endpoint).
class ZuServerBounds
{
public:
    // Makes ZuConnectionBounds, with its default bound on every adapter, the observer of the
    // communicator data is for.
    static void install(Ice::InitializationData &data);
    // In place of install: the default bound on the connections to adapterName alone, each of
    // which also lives no longer than lifetimeSeconds (at least 1), however its peer sends or
    // reads. For an adapter that answers one round trip (an echo) and whose callers need no
    // connection of their own for longer; the other adapters (a router's own, which only its
    // certificate reaches and which carries every session) are left alone.
    static void installForAdapter(Ice::InitializationData &data, const std::string &adapterName,
                                  int lifetimeSeconds);
    // The endpoint "<protocol> -h <host> -p <port>", with " -t <ms>" for a TCP or SSL one: a
    // message that has begun to arrive or to leave, and the TLS handshake, must move on within
    // timeoutSeconds, or the connection fails (Ice's own default is a minute). A UDP endpoint has
    // no connection to time out.
    static std::string endpoint(const std::string &protocol, const std::string &host, long port,
                                int timeoutSeconds = DefaultTimeoutSeconds);

    // The time-out of the endpoints of a server that has no idle bound of its own.
    static constexpr int DefaultTimeoutSeconds = 10;
};

} // namespace zuicebounds
