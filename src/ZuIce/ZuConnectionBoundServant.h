#pragma once

#include "zuice_global.h"
#include "ZuRouterCheck.h"

#include <Ice/Connection.h>
#include <Ice/DispatchInterceptor.h>

#include <memory>

namespace zuice {

// Serves a servant on one connection only, or also on the other connections of the same router
// when a router check with the router's certificate is given (a router may reach one server
// over several connections): a request that arrives on any other connection is answered with
// Ice::ObjectNotExistException, as if the object did not exist, so knowing the object's identity
// gives no way in. Requests without a connection (calls from inside the server's own process) are
// served.
class ZUICE_EXPORT ZuConnectionBoundServant : public Ice::DispatchInterceptor
{
public:
    ZuConnectionBoundServant(const Ice::ObjectPtr &servant, const Ice::ConnectionPtr &connection,
                             const std::shared_ptr<const ZuRouterCheck> &router = nullptr);

    bool dispatch(Ice::Request &request) override;

    const Ice::ObjectPtr &servant() const { return m_servant; }

private:
    const Ice::ObjectPtr m_servant;
    const Ice::ConnectionPtr m_connection;
    const std::shared_ptr<const ZuRouterCheck> m_router;
};

typedef IceUtil::Handle<ZuConnectionBoundServant> ZuConnectionBoundServantPtr;

} // namespace zuice
