#pragma once

#include "zuice_global.h"
#include "ZuRouterAddressCheck.h"

#include <Ice/Current.h>

#include <memory>
#include <string>
#include <vector>

namespace IceSSL {
class DistinguishedName;
}

namespace zuice {

// Whether a request comes from a server's Glacier2 router. With a certificate subject, the request
// must arrive on an IceSSL connection whose peer certificate chain was verified against the
// server's certificate authority and whose own certificate has that subject (the router's
// certificate, which no client holds); its remote address must also be one of the router's
// addresses, a second fence. Without a subject the address alone decides; an empty address list
// lets any address pass. A datagram never passes, whatever the mode: a router never sends one, and
// the sender that Ice reports for a request over UDP is the first that ever sent to the port, not
// this request's. A request with no connection (a call from inside the server's own process)
// always passes.
class ZUICE_EXPORT ZuRouterCheck
{
public:
    // subject: a distinguished name such as "CN=ZuTilloraRouter" ("" for none); a text that is
    // no distinguished name raises IceSSL::ParseException.
    ZuRouterCheck(const std::vector<std::string> &addresses, const std::string &subject);
    // The address check alone.
    explicit ZuRouterCheck(const ZuRouterAddressCheck &addresses);
    // A check that nothing passes, not even a call from inside the process: it guards objects
    // where the router never calls, and why says where it does.
    static ZuRouterCheck nobody(const std::string &why);

    bool allows(const Ice::Current &current) const;
    // Why the request does not pass, for the log ("" when it passes): the caller's address, the
    // connection's kind and the subject of its certificate, never anything of the request itself.
    std::string refusal(const Ice::Current &current) const;

    bool checksCertificate() const { return static_cast<bool>(m_subject); }
    const std::vector<std::string> &addresses() const { return m_addresses.addresses(); }

private:
    ZuRouterAddressCheck m_addresses;
    std::shared_ptr<const IceSSL::DistinguishedName> m_subject;
    std::string m_nobodyBecause;
};

} // namespace zuice
