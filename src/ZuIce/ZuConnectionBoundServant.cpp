/*
 * Stands in front of a servant and checks where a request came from before passing it on. A
 * connection is recognised by object identity, not by its address, so a peer that reconnects
 * counts as new.
 */
#include "ZuConnectionBoundServant.h"

#include <Ice/Ice.h>

namespace zuice {

// A router check without a certificate subject is dropped, because it would let other connections
// in by remote address alone.
ZuConnectionBoundServant::ZuConnectionBoundServant(const Ice::ObjectPtr &servant,
                                                   const Ice::ConnectionPtr &connection,
                                                   const std::shared_ptr<const ZuRouterCheck> &router)
    : m_servant(servant)
    , m_connection(connection)
    , m_router(router && router->checksCertificate() ? router : nullptr)
{
}

bool ZuConnectionBoundServant::dispatch(Ice::Request &request)
{
    const Ice::Current &current = request.getCurrent();
    // The order matters: the router check, which may have to read the certificate, runs only for a
    // connection other than the bound one.
    const bool served = !current.con || current.con.get() == m_connection.get()
                        || (m_router && m_router->allows(current));
    if (!served)
        throw Ice::ObjectNotExistException(__FILE__, __LINE__, current.id, current.facet, current.operation);
    return m_servant->ice_dispatch(request);
}

} // namespace zuice
