#pragma once

#include "zuice_global.h"
#include "LogI.h"
#include "ZuRouterAddressCheck.h"

#include <Ice/Proxy.h>

#include <string>
#include <vector>

namespace zuice {

// The callbacks a session that a Glacier2 router asked for may be given: proxies whose every
// endpoint is one of the router's server endpoints (where the router takes the server's calls to
// its clients), as the router's session control names them, on one of the router's addresses
// when those are known. A callback that names anything else would have the server connect wherever
// a client likes (another host, or a port of the server's own network, told open or closed by how
// the call fails), so it is refused and never called. Refusals are logged with the endpoints they
// named, never with the session's login.
class ZUICE_EXPORT ZuRouterCallbackCheck
{
public:
    // control: the session control the router handed over with the session (its endpoints are
    // the router's server endpoints); routerAddresses: the router's addresses as the server sees
    // them (empty: the control's hosts alone decide); log: where refusals go (may be null).
    ZuRouterCallbackCheck(const Ice::ObjectPrx &control, const std::vector<std::string> &routerAddresses,
                          const LogIPtr &log);

    // Why callback may not be kept, "" when it may.
    std::string refusal(const Ice::ObjectPrx &callback) const;
    // Whether it may be kept; a refusal is logged.
    bool allows(const Ice::ObjectPrx &callback) const;

private:
    struct Address
    {
        short type;
        std::string host;
        int port;
    };

    // The transport, host and port of an IP endpoint; false for any other kind.
    static bool addressOf(const Ice::EndpointPtr &endpoint, Address *address);
    bool isRouters(const Address &address) const;

    std::vector<Address> m_serverEndpoints;
    std::string m_serverEndpointsText;
    ZuRouterAddressCheck m_addresses;
    LogIPtr m_log;
};

} // namespace zuice
