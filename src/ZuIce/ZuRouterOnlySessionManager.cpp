#include "ZuRouterOnlySessionManager.h"

namespace zuice {

ZuRouterOnlySessionManager::ZuRouterOnlySessionManager(const Glacier2::SessionManagerPtr &manager,
                                                       const ZuRouterAddressCheck &check,
                                                       const LogIPtr &log)
    : m_manager(manager)
    , m_check(check)
    , m_log(log)
{
}

Glacier2::SessionPrx ZuRouterOnlySessionManager::create(const std::string &userId,
                                                        const Glacier2::SessionControlPrx &control,
                                                        const Ice::Current &current)
{
    if (!m_check.allows(current)) {
        m_log->warning("session refused: caller " + ZuRouterAddressCheck::remoteAddress(current)
                       + " is not a router");
        throw Glacier2::CannotCreateSessionException("not allowed from this address");
    }
    return m_manager->create(userId, control, current);
}

} // namespace zuice
