#pragma once

#include "zuice_global.h"
#include "LogI.h"
#include "ZuRouterAddressCheck.h"
#include "ZuRouterCheck.h"

#include <Glacier2/Session.h>

namespace zuice {

// Puts a server's Glacier2 session manager behind its router (ZuRouterCheck: the router's
// certificate and its addresses): a session asked for by anyone else is refused with
// Glacier2::CannotCreateSessionException (a oneway or datagram request gets no answer at all), so
// nobody gets a session without passing the router's login. Each refusal is logged with the
// caller, never with the login.
class ZUICE_EXPORT ZuRouterOnlySessionManager : public Glacier2::SessionManager
{
public:
    ZuRouterOnlySessionManager(const Glacier2::SessionManagerPtr &manager,
                               const ZuRouterAddressCheck &check, const LogIPtr &log);
    ZuRouterOnlySessionManager(const Glacier2::SessionManagerPtr &manager, const ZuRouterCheck &check,
                               const LogIPtr &log);

    Glacier2::SessionPrx create(const std::string &userId, const Glacier2::SessionControlPrx &control,
                                const Ice::Current &current) override;

private:
    Glacier2::SessionManagerPtr m_manager;
    ZuRouterCheck m_check;
    LogIPtr m_log;
};

} // namespace zuice
