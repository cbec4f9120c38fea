#pragma once

#include "zuice_global.h"
#include "LogI.h"
#include "ZuRouterAddressCheck.h"

#include <Glacier2/Session.h>

namespace zuice {

// Puts a server's Glacier2 session manager behind its router's addresses: a session asked for
// from another address is refused with Glacier2::CannotCreateSessionException, so nobody gets a
// session without passing the router's login.
class ZUICE_EXPORT ZuRouterOnlySessionManager : public Glacier2::SessionManager
{
public:
    ZuRouterOnlySessionManager(const Glacier2::SessionManagerPtr &manager,
                               const ZuRouterAddressCheck &check, const LogIPtr &log);

    Glacier2::SessionPrx create(const std::string &userId, const Glacier2::SessionControlPrx &control,
                                const Ice::Current &current) override;

private:
    Glacier2::SessionManagerPtr m_manager;
    ZuRouterAddressCheck m_check;
    LogIPtr m_log;
};

} // namespace zuice
