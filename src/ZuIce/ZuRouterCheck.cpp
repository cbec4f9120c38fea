/*
 * Decides whether a request came from the router and, if not, says why. All the rules are in
 * refusal, which runs from the cheapest facts to the certificate and returns at the first that
 * fails; allows only asks whether its text is empty. An empty text therefore means "passes", and
 * each failing branch must return some text.
 */
#include "ZuRouterCheck.h"

#include <Ice/Ice.h>
#include <IceSSL/IceSSL.h>

namespace zuice {

namespace {

// The IceSSL layer of a connection's information, if it has one (it wraps the TCP layer).
IceSSL::ConnectionInfoPtr sslInfo(const Ice::ConnectionPtr &connection)
{
    if (!connection)
        return nullptr;
    for (Ice::ConnectionInfoPtr info = connection->getInfo(); info; info = info->underlying) {
        const IceSSL::ConnectionInfoPtr ssl = IceSSL::ConnectionInfoPtr::dynamicCast(info);
        if (ssl)
            return ssl;
    }
    return nullptr;
}

} // namespace

ZuRouterCheck::ZuRouterCheck(const std::vector<std::string> &addresses, const std::string &subject)
    : m_addresses(addresses)
{
    // A null subject means that the address alone decides, so the name is parsed only when one is
    // given. Copies of the check share the parsed name.
    if (!subject.empty())
        m_subject = std::make_shared<const IceSSL::DistinguishedName>(subject);
}

ZuRouterCheck::ZuRouterCheck(const ZuRouterAddressCheck &addresses)
    : m_addresses(addresses)
{
}

ZuRouterCheck ZuRouterCheck::nobody(const std::string &why)
{
    ZuRouterCheck check{std::vector<std::string>(), std::string()};
    // A non-empty reason is also the mark of a check that nothing passes. An empty one has to be
    // replaced, or the check would turn into one with no addresses and no subject, which lets any
    // stream connection through.
    check.m_nobodyBecause = why.empty() ? std::string("no caller is") : why;
    return check;
}

bool ZuRouterCheck::allows(const Ice::Current &current) const
{
    return refusal(current).empty();
}

std::string ZuRouterCheck::refusal(const Ice::Current &current) const
{
    // This comes first because the steps below use the connection.
    if (!current.con)
        return m_nobodyBecause.empty() ? std::string() : "caller inside the process is not a router: " + m_nobodyBecause;
    const Ice::EndpointPtr endpoint = current.con->getEndpoint();
    // Datagrams are turned away before the remote address is looked at, since it does not tell who
    // sent this one.
    if (!endpoint || endpoint->getInfo()->datagram())
        return "caller over " + current.con->type() + " is not a router: a router never sends datagrams";
    const std::string address = ZuRouterAddressCheck::remoteAddress(current);
    const std::string caller = "caller " + (address.empty() ? std::string("(no address)") : address) + " over "
                               + current.con->type();
    if (!m_nobodyBecause.empty())
        return caller + " is not a router: " + m_nobodyBecause;
    // An empty list skips this step, while a filled one must match even when a certificate is
    // asked for as well.
    if (!m_addresses.addresses().empty() && !m_addresses.allows(current))
        return caller + " is not a router: its address is not one of the router's";
    if (!m_subject)
        return std::string();
    const IceSSL::ConnectionInfoPtr ssl = sslInfo(current.con);
    if (!ssl || ssl->certs.empty())
        return caller + " is not a router: no router certificate";
    // A certificate may be present without having been verified, and its subject proves nothing
    // until it is.
    if (!ssl->verified)
        return caller + " is not a router: its certificate was not verified";
    // The first certificate of the chain is the peer's own; those after it belong to its issuers.
    if (!(ssl->certs.front()->getSubjectDN() == *m_subject))
        return caller + " is not a router: its certificate is \"" + std::string(ssl->certs.front()->getSubjectDN())
               + "\", not \"" + std::string(*m_subject) + "\"";
    return std::string();
}

} // namespace zuice
