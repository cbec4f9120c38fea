#pragma once

#include <string>

struct sockaddr;

namespace zuicebounds {

// What a peer is known by for the connections one address may keep open: an IPv4 address whole
// (also when it comes as an IPv4-mapped IPv6 address, as on a dual-stack socket), an IPv6 address
// by its first 64 bits, since one host may take any number of the addresses of its /64.
class ZuPeerAddress
{
public:
    // The key of address (Ice's text of an IP address, an IPv6 one perhaps with a scope after
    // "%"): "a.b.c.d" or "<first 64 bits>::/64"; the text itself when it is no IP address.
    static std::string keyOf(const std::string &address);
    // The same for a socket's address (IPv4 or IPv6); empty for any other family.
    static std::string keyOf(const sockaddr *address);
};

} // namespace zuicebounds
