/*
 * Turns an address, given as text or as a socket's structure, into the key its peer is known by.
 * Both entry points bring it to binary form and share the same two formatters, so a peer gets the
 * same key either way.
 */
#include "ZuPeerAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace zuicebounds {

namespace {

std::string KeyOfV4(const in_addr &address)
{
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &address, text, sizeof text) ? std::string(text) : std::string();
}

std::string KeyOfV6(const in6_addr &address)
{
    if (IN6_IS_ADDR_V4MAPPED(&address)) {
        in_addr v4{};
        // The last four of the 16 bytes hold the IPv4 address; without this case all mapped
        // addresses would share one /64 key.
        std::memcpy(&v4, address.s6_addr + 12, 4);
        return KeyOfV4(v4);
    }
    in6_addr network = address;
    std::memset(network.s6_addr + 8, 0, 8);
    char text[INET6_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET6, &network, text, sizeof text) ? std::string(text) + "/64" : std::string();
}

} // namespace

std::string ZuPeerAddress::keyOf(const std::string &address)
{
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return KeyOfV4(v4);
    in6_addr v6{};
    // inet_pton accepts no scope. Without a "%", find gives npos and substr keeps the whole text.
    if (inet_pton(AF_INET6, address.substr(0, address.find('%')).c_str(), &v6) == 1)
        return KeyOfV6(v6);
    return address;
}

std::string ZuPeerAddress::keyOf(const sockaddr *address)
{
    if (!address)
        return std::string();
    if (address->sa_family == AF_INET)
        return KeyOfV4(reinterpret_cast<const sockaddr_in *>(address)->sin_addr);
    if (address->sa_family == AF_INET6)
        return KeyOfV6(reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr);
    return std::string();
}

} // namespace zuicebounds
