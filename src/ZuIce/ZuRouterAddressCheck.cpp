/*
 * Compares the remote address of a request's connection with a fixed list. Listed and asked
 * addresses go through the same normalization, so they can be compared as plain text. Nothing is
 * resolved: a host name in the list does not match the numeric address it stands for.
 */
#include "ZuRouterAddressCheck.h"

#include <Ice/Ice.h>

#include <algorithm>
#include <cctype>

namespace zuice {

ZuRouterAddressCheck::ZuRouterAddressCheck(const std::vector<std::string> &addresses)
{
    for (const std::string &address : addresses)
        m_addresses.push_back(normalized(address));
}

bool ZuRouterAddressCheck::allows(const Ice::Current &current) const
{
    if (!current.con)
        return true;
    return contains(remoteAddress(current));
}

bool ZuRouterAddressCheck::contains(const std::string &address) const
{
    const std::string wanted = normalized(address);
    // An address that could not be found out is empty and must not match, even if the list holds
    // an empty entry.
    return !wanted.empty() && std::find(m_addresses.begin(), m_addresses.end(), wanted) != m_addresses.end();
}

std::string ZuRouterAddressCheck::remoteAddress(const Ice::Current &current)
{
    if (!current.con)
        return std::string();
    // An SSL connection's own information wraps the TCP connection's.
    for (Ice::ConnectionInfoPtr info = current.con->getInfo(); info; info = info->underlying) {
        const Ice::IPConnectionInfoPtr ip = Ice::IPConnectionInfoPtr::dynamicCast(info);
        if (ip)
            return ip->remoteAddress;
    }
    return std::string();
}

std::string ZuRouterAddressCheck::normalized(const std::string &address)
{
    std::string result;
    for (const char c : address)
        result.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    const std::string mapped = "::ffff:";
    if (result.compare(0, mapped.size(), mapped) == 0 && result.find('.') != std::string::npos)
        result.erase(0, mapped.size());
    return result;
}

} // namespace zuice
