/*
 * Wraps a session manager so that sessions are created only for callers that pass the router
 * check. A request is checked first and reaches the wrapped manager only if there is no refusal;
 * its result or exception then goes back unchanged.
 */
#include "ZuRouterOnlySessionManager.h"

namespace zuice {

// An address check is turned into a router check without a subject, so no certificate is asked
// for.
ZuRouterOnlySessionManager::ZuRouterOnlySessionManager(const Glacier2::SessionManagerPtr &manager,
                                                       const ZuRouterAddressCheck &check,
                                                       const LogIPtr &log)
    : ZuRouterOnlySessionManager(manager, ZuRouterCheck(check), log)
{
}

ZuRouterOnlySessionManager::ZuRouterOnlySessionManager(const Glacier2::SessionManagerPtr &manager,
                                                       const ZuRouterCheck &check, const LogIPtr &log)
    : m_manager(manager)
    , m_check(check)
    , m_log(log)
{
}

Glacier2::SessionPrx ZuRouterOnlySessionManager::create(const std::string &userId,
                                                        const Glacier2::SessionControlPrx &control,
                                                        const Ice::Current &current)
{
    const std::string refusal = m_check.refusal(current);
    if (!refusal.empty()) {
        // The detailed reason goes to the log without the user id, while the caller gets only a
        // general text that does not tell which rule failed.
        m_log->warning("session refused: " + refusal);
        throw Glacier2::CannotCreateSessionException("not allowed from this caller");
    }
    return m_manager->create(userId, control, current);
}

} // namespace zuice
