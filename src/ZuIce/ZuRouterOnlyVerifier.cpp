/*
 * Asks the router check about the caller first and hands the login to the wrapped verifier only
 * when the check has nothing to refuse.
 */
#include "ZuRouterOnlyVerifier.h"

namespace zuice {

ZuRouterOnlyVerifier::ZuRouterOnlyVerifier(const Glacier2::PermissionsVerifierPtr &verifier,
                                           const ZuRouterAddressCheck &check, const LogIPtr &log)
    : ZuRouterOnlyVerifier(verifier, ZuRouterCheck(check), log)
{
}

ZuRouterOnlyVerifier::ZuRouterOnlyVerifier(const Glacier2::PermissionsVerifierPtr &verifier,
                                           const ZuRouterCheck &check, const LogIPtr &log)
    : m_verifier(verifier)
    , m_check(check)
    , m_log(log)
{
}

bool ZuRouterOnlyVerifier::checkPermissions(const std::string &userId, const std::string &password,
                                            std::string &reason, const Ice::Current &current) const
{
    // An empty text lets the caller through. Any other text is the cause, which goes to the log,
    // while the caller reads only the fixed reason set below.
    const std::string refusal = m_check.refusal(current);
    if (!refusal.empty()) {
        m_log->warning("permissions check refused: " + refusal);
        reason = "not allowed from this caller";
        return false;
    }
    return m_verifier->checkPermissions(userId, password, reason, current);
}

} // namespace zuice
