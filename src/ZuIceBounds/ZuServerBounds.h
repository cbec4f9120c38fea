#pragma once

#include <Ice/Communicator.h>
#include <Ice/Initialize.h>
#include <Ice/Properties.h>

#include <string>

namespace zuicebounds {

// What every Ice server of the suite lets its peers make it hold, and for how long, set up alike
// for each: the requests and answers a connection makes it hold, and all its connections together,
// how long a message may take to arrive, how many connections one address and all together keep
// open (ZuConnectionBounds), how long a connection may stay idle (Ice's idle close), and how long
// a message that has begun to leave may stand still (the time-out of every TCP and SSL endpoint),
// and how many descriptors the connections Ice has yet to close may take (each listening socket's
// accept queue, and new connections held back while the descriptors run short: ZuAcceptPause).
class ZuServerBounds
{
public:
    // Makes ZuConnectionBounds for every adapter the observer of the communicator data is for,
    // with idleSeconds as its idle bound, data's logger (Ice's process logger when it has none)
    // as its log, that logger behind a ZuBoundedLogger as data's logger (what peers make Ice
    // write comes to a few entries a second), its dispatcher before data's dispatcher (in place of it when there is none), and
    // the largest message data's properties let Ice take (Ice.MessageSizeMax) as what a message's
    // header is charged. Set data's logger, dispatcher and properties first.
    static void install(Ice::InitializationData &data, int idleSeconds = DefaultTimeoutSeconds);
    // Once the communicator is made from data, before any of its adapters is activated: its TLS
    // connections are counted from the beginning of their handshakes (ZuConnectionBounds::
    // watchHandshakes). Nothing when the communicator has no bounds installed.
    static void watch(const Ice::CommunicatorPtr &communicator);
    // After install (or in place of it): the bounds on the connections to adapterName alone, each
    // of which also lives no longer than lifetimeSeconds (at least 1), however its peer sends or
    // reads. For an adapter that answers one round trip (an echo) and whose callers need no
    // connection of their own for longer; the other adapters (a router's own, which only its
    // certificate reaches and which carries every session) are left alone.
    static void installForAdapter(Ice::InitializationData &data, const std::string &adapterName,
                                  int lifetimeSeconds);
    // Closes a connection to adapterName on which nothing has moved for idleSeconds and none of
    // whose calls is running: a close message, and the end after a second or two at most, whether
    // the peer answers or not. The bounds installed with the same idleSeconds (install) close it,
    // in place of Ice's connection monitor, which this turns off. The server sends no heartbeats
    // there. A TLS handshake fails after idleSeconds too.
    static void setIdleClose(const Ice::PropertiesPtr &properties, const std::string &adapterName, int idleSeconds);
    // The endpoint "<protocol> -h <host> -p <port>", with " -t <ms>" for a TCP or SSL one: a
    // message that has begun to leave must move on within timeoutSeconds, or the connection fails
    // (Ice's own default is a minute). A UDP endpoint has no connection to time out. A host with a
    // colon (an IPv6 address such as "::1") is quoted, since Ice parts endpoints at colons.
    static std::string endpoint(const std::string &protocol, const std::string &host, long port,
                                int timeoutSeconds = DefaultTimeoutSeconds);

    // The idle bound of a server that has none of its own.
    static constexpr int DefaultTimeoutSeconds = 10;
    // How long a connection closed for idleness waits for its peer to close too, in seconds.
    static constexpr int CloseSeconds = 1;
};

} // namespace zuicebounds
