/*
 * Decides whether a client's callback proxy leads only to the router. The constructor takes the
 * router's server endpoints from the session control and keeps them as transport, host and port;
 * refusal then holds each endpoint of a callback against them, and allows adds the logging. Hosts
 * are compared as text, without resolving names.
 */
#include "ZuRouterCallbackCheck.h"

#include <Ice/Ice.h>

#include <algorithm>
#include <cctype>

namespace zuice {

namespace {

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Joins the endpoints with ":" as in a stringified proxy, for use in messages only.
std::string endpointsText(const Ice::EndpointSeq &endpoints)
{
    std::string text;
    for (const Ice::EndpointPtr &endpoint : endpoints)
        text += (text.empty() ? "" : ":") + endpoint->toString();
    return text.empty() ? std::string("no endpoint") : text;
}

} // namespace

ZuRouterCallbackCheck::ZuRouterCallbackCheck(const Ice::ObjectPrx &control,
                                             const std::vector<std::string> &routerAddresses,
                                             const LogIPtr &log)
    : m_addresses(routerAddresses)
    , m_log(log)
{
    // Without a control the endpoint list stays empty, so each callback is refused, with "none
    // known" in the message.
    if (!control)
        return;
    const Ice::EndpointSeq endpoints = control->ice_getEndpoints();
    m_serverEndpointsText = endpointsText(endpoints);
    for (const Ice::EndpointPtr &endpoint : endpoints) {
        Address address;
        // Endpoints that are not IP ones are left out of the list but still appear in the message
        // text.
        if (addressOf(endpoint, &address))
            m_serverEndpoints.push_back(address);
    }
}

std::string ZuRouterCallbackCheck::refusal(const Ice::ObjectPrx &callback) const
{
    if (!callback)
        return "callback refused: none given";
    const Ice::EndpointSeq endpoints = callback->ice_getEndpoints();
    // A proxy without endpoints or with an adapter id is refused at once: where its calls go would
    // be settled later by a locator, so there is nothing to compare now.
    bool routers = !endpoints.empty() && callback->ice_getAdapterId().empty();
    for (const Ice::EndpointPtr &endpoint : endpoints) {
        Address address;
        // One foreign endpoint spoils the whole proxy, as Ice may pick any of them to connect.
        // Once the flag is false it stays false.
        routers = routers && addressOf(endpoint, &address) && isRouters(address);
    }
    if (routers)
        return std::string();
    return "callback refused: it names " + endpointsText(endpoints)
           + (callback->ice_getAdapterId().empty() ? "" : " and an adapter id")
           + ", not only the router's server endpoints ("
           + (m_serverEndpointsText.empty() ? std::string("none known") : m_serverEndpointsText) + ")";
}

bool ZuRouterCallbackCheck::allows(const Ice::ObjectPrx &callback) const
{
    const std::string why = refusal(callback);
    if (!why.empty() && m_log)
        m_log->warning(why);
    return why.empty();
}

// The type is taken from the outermost layer while host and port come from the IP layer within, so
// an SSL endpoint does not match a TCP one on the same host and port. On false, the output is left
// untouched.
bool ZuRouterCallbackCheck::addressOf(const Ice::EndpointPtr &endpoint, Address *address)
{
    const Ice::EndpointInfoPtr info = endpoint ? endpoint->getInfo() : nullptr;
    if (!info)
        return false;
    // An SSL endpoint's information wraps the TCP endpoint's.
    for (Ice::EndpointInfoPtr layer = info; layer; layer = layer->underlying) {
        const Ice::IPEndpointInfoPtr ip = Ice::IPEndpointInfoPtr::dynamicCast(layer);
        if (ip) {
            *address = Address{info->type(), lowered(ip->host), ip->port};
            return true;
        }
    }
    return false;
}

bool ZuRouterCallbackCheck::isRouters(const Address &address) const
{
    if (!m_addresses.addresses().empty() && !m_addresses.contains(address.host))
        return false;
    return std::any_of(m_serverEndpoints.begin(), m_serverEndpoints.end(), [&address](const Address &server) {
        return server.type == address.type && server.host == address.host && server.port == address.port;
    });
}

} // namespace zuice
