#pragma once

#include <Ice/Communicator.h>

#include <memory>

namespace zuicebounds {

class ZuConnectionRegistry;

// Counts a server's TLS connections from accept: Ice shows a TLS connection to its observer only
// once its handshake has ended, and a peer that never ends it would hold a descriptor and OpenSSL's
// state uncounted until then. Ice begins the handshake on the thread that accepted the socket, at
// once; OpenSSL tells the context's info callback of its beginning (with the socket's descriptor),
// of each step and of its end. Watching IceSSL's own OpenSSL context (IceSSL::OpenSSL::Plugin::
// getContext, which IceSSL gives no info callback of its own) tells the registry of each incoming
// handshake as it begins (ZuConnectionRegistry::handshakeBegun, which may refuse it there), moves
// and ends, and when OpenSSL frees the connection's state (ex data of the SSL object, whose free
// function OpenSSL calls from SSL_free, which IceSSL calls before it closes the socket).
//
// This takes nothing from Ice but its public plugin interface, and no symbol of the C library or
// of Ice is replaced: a transport of our own would need Ice's internal headers, which are not
// installed, and catching accept() itself would replace it for the whole process.
class ZuTlsHandshakes
{
public:
    // After the communicator is made, before its adapters accept: watches its IceSSL plugin's
    // handshakes for registry. False when it has none over OpenSSL (TLS connections are then
    // counted once Ice shows them).
    static bool watch(const Ice::CommunicatorPtr &communicator, const std::shared_ptr<ZuConnectionRegistry> &registry);
};

} // namespace zuicebounds
