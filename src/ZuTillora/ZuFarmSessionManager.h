#pragma once

#include "zutillora_global.h"
#include "ZuFarmPushStore.h"
#include "ZuRouterSessions.h"

#include <Glacier2/Session.h>

#include <memory>

namespace tillora {

class ZuDatabaseHolder;

// The Glacier2 session manager of the farm server: a new ZuIceSession per login, named by its
// Glacier2 user id, on the adapter of the request under a new UUID identity.
//
// Each session is confined with the session control the router hands over: the router then
// passes its client's requests to that session's identity only, so a logged-in client reaches
// neither another session nor the verifier or this manager through the router. A router that
// gives no session control (one without server endpoints) gets no session. The endpoints of that
// control are the router's server endpoints: a session keeps only a callback that names them (on
// the router's addresses), so the server never calls anything but its router.
//
// Each session is also tied to the router connection that asked for it (zuice::ZuRouterSessions):
// it answers requests on that connection only, and it ends when that connection closes (the
// router stopped or died), whether or not it ever registered a callback.
class ZUTILLORA_EXPORT ZuFarmSessionManager : public Glacier2::SessionManager
{
public:
    // A null store raises IceUtil::NullHandleException. routerSessions: the server's
    // (zuice::ZuAGlacierServer::routerSessions), or null for sessions of their own.
    ZuFarmSessionManager(const ZuFarmPushStorePtr &store, const std::shared_ptr<ZuDatabaseHolder> &database,
                         const zuice::ZuRouterSessionsPtr &routerSessions = zuice::ZuRouterSessionsPtr());

    Glacier2::SessionPrx create(const std::string &userId, const Glacier2::SessionControlPrx &control,
                                const Ice::Current &current) override;

    const ZuFarmPushStorePtr &store() const { return m_store; }

    // The bound of each call to the router's session control, in milliseconds.
    static const int ControlTimeout = 10000;

private:
    const ZuFarmPushStorePtr m_store;
    const std::shared_ptr<ZuDatabaseHolder> m_database;
    const zuice::ZuRouterSessionsPtr m_routerSessions;
};

typedef IceUtil::Handle<ZuFarmSessionManager> ZuFarmSessionManagerPtr;

} // namespace tillora
