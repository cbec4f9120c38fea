#include "ZuRouterOnlyVerifier.h"

namespace zuice {

ZuRouterOnlyVerifier::ZuRouterOnlyVerifier(const Glacier2::PermissionsVerifierPtr &verifier,
                                           const ZuRouterAddressCheck &check, const LogIPtr &log)
    : m_verifier(verifier)
    , m_check(check)
    , m_log(log)
{
}

bool ZuRouterOnlyVerifier::checkPermissions(const std::string &userId, const std::string &password,
                                            std::string &reason, const Ice::Current &current) const
{
    if (!m_check.allows(current)) {
        m_log->warning("permissions check refused: caller "
                       + ZuRouterAddressCheck::remoteAddress(current) + " is not a router");
        reason = "not allowed from this address";
        return false;
    }
    return m_verifier->checkPermissions(userId, password, reason, current);
}

} // namespace zuice
