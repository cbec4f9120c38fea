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
    // The endpoint option " -t <ms>" for a TCP or SSL endpoint: a message that has begun to arrive
    // or to leave, and the TLS handshake, must move on within seconds, or the connection fails.
    // Ice's own default is a minute.
    static std::string timeoutOption(int seconds);

    // The time-out of the endpoints of a server that has no idle bound of its own.
    static constexpr int DefaultTimeoutSeconds = 10;
};

} // namespace zuicebounds
