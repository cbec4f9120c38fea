/*
 * Creates a session for each accepted login and returns its proxy to the router. The order
 * matters: the session control is required first, the session gets a callback check drawn from it,
 * is registered, and then has its identity added to what the router lets the client reach. A
 * failure in that last step undoes the registration.
 */
#include "ZuFarmSessionManager.h"

#include "ZuIceSession.h"
#include "ZuLog.h"

#include <Ice/Ice.h>

namespace tillora {

ZuFarmSessionManager::ZuFarmSessionManager(const ZuFarmPushStorePtr &store,
                                           const std::shared_ptr<ZuDatabaseHolder> &database,
                                           const zuice::ZuRouterSessionsPtr &routerSessions)
    : m_store(store)
    , m_database(database)
    , m_routerSessions(routerSessions ? routerSessions : new zuice::ZuRouterSessions)
{
    if (!m_store)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
}

Glacier2::SessionPrx ZuFarmSessionManager::create(const std::string &userId,
                                                  const Glacier2::SessionControlPrx &control,
                                                  const Ice::Current &current)
{
    if (!control) {
        ZU_LOG(zulog::KindError, "%s",
               "会话被拒绝：路由器没有提供会话控制（需要设置 Glacier2.Server.Endpoints）");
        throw Glacier2::CannotCreateSessionException("the router gives no session control");
    }
    // The session calls back only through the router: its callback must name the router's server
    // endpoints, which are those of the session control.
    const IceUtil::Handle<ZuIceSession> session =
        new ZuIceSession(userId, m_store, m_database, m_routerSessions, m_routerSessions->callbackCheck(control));
    // The lambda's copy of the handle keeps the session alive for as long as the lambda is kept.
    const Ice::ObjectPrx proxy = m_routerSessions->add(current, session, [session] { session->leaveStore(); });
    try {
        // Both remote calls carry the timeout, so a router that does not answer leads to the catch
        // below.
        const Glacier2::IdentitySetPrx identities = control->ice_invocationTimeout(ControlTimeout)->identities();
        identities->ice_invocationTimeout(ControlTimeout)->add(Ice::IdentitySeq{proxy->ice_getIdentity()});
    } catch (const Ice::Exception &e) {
        // The session is already registered and on the adapter, so both entries are taken back; a
        // refused login would otherwise leave its session behind.
        m_routerSessions->remove(proxy->ice_getIdentity());
        current.adapter->remove(proxy->ice_getIdentity());
        ZU_LOG(zulog::KindError, "会话被拒绝：无法限定会话的访问范围：%s", e.what());
        throw Glacier2::CannotCreateSessionException("the session could not be confined");
    }
    return Glacier2::SessionPrx::uncheckedCast(proxy);
}

} // namespace tillora
