#pragma once

#include "zuice_global.h"

#include <Ice/Current.h>

#include <string>
#include <vector>

namespace zuice {

// The addresses a Glacier2 router of a server calls from. A request passes when the remote address
// of its connection is one of them (IPv4-mapped IPv6 forms count as their IPv4 address), or when it
// has no connection at all (a call from inside the server's own process).
class ZUICE_EXPORT ZuRouterAddressCheck
{
public:
    explicit ZuRouterAddressCheck(const std::vector<std::string> &addresses);

    bool allows(const Ice::Current &current) const;
    // address is one of the router's (compared as allows compares).
    bool contains(const std::string &address) const;
    const std::vector<std::string> &addresses() const { return m_addresses; }

    // The remote address of the request's connection ("" without one).
    static std::string remoteAddress(const Ice::Current &current);

private:
    static std::string normalized(const std::string &address);

    std::vector<std::string> m_addresses;
};

} // namespace zuice
