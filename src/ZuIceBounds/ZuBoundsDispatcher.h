#pragma once

#include "ZuBoundedConnection.h"

#include <Ice/Dispatcher.h>

#include <memory>

namespace zuicebounds {

class ZuConnectionRegistry;

// Sits before a server's own dispatcher (or in place of one: then it runs what it gets at once):
// what Ice hands over from a bounded connection is counted as running until it has run, and
// carries where the bytes read stood when it was handed over, so that a request's bytes are held
// from their arrival until it is answered, and a connection that waits for a call is never taken
// for silent or stuck.
class ZuBoundsDispatcher : public Ice::Dispatcher
{
public:
    ZuBoundsDispatcher(const std::shared_ptr<ZuConnectionRegistry> &registry, const Ice::DispatcherPtr &next);

    void dispatch(const Ice::DispatcherCallPtr &call, const Ice::ConnectionPtr &connection) override;

    // Within a call this dispatcher handed on, on the thread that runs it: the request it carries
    // is being served on connection (once per call); its bytes are held until the call has run.
    static void serving(const ZuBoundedConnection &connection);

private:
    class Call;

    const std::shared_ptr<ZuConnectionRegistry> m_registry;
    const Ice::DispatcherPtr m_next;
};

} // namespace zuicebounds
