#pragma once

#include "ZuBoundedConnection.h"
#include "ZuDispatchPlaces.h"

#include <Ice/Dispatcher.h>

#include <memory>

namespace zuicebounds {

class ZuConnectionRegistry;

// Sits before a server's own dispatcher (or in place of one: then it runs what it gets at once):
// what Ice hands over from a bounded connection ends the message under way there (the bytes read
// up to where they stood when it was read whole) and is held until it has run, so that a request's
// bytes are held from their arrival until it is answered, and a connection that waits for a call is
// never taken for silent or stuck. The first time a connection hands something over, it gets a
// heartbeat callback that does nothing: from then on its heartbeats are handed over too, so that a
// header alone is no message under way; those, which take nothing to run, run at once. It also
// gets a close callback, which Ice calls once it has finished the connection and freed its
// messages and answers (a server's own close callback, set later, takes its place: what the
// connection holds then goes when Ice is done with it).
//
// Run at once, a request of a connection at work (ZuBoundedConnection::Standing) takes a place
// (ZuDispatchPlaces), one for each dispatch thread but the last: while they are all taken it waits
// undispatched, so that its answer finds a place to wait for room. A server's own
// dispatcher runs its calls as it sees fit.
class ZuBoundsDispatcher : public Ice::Dispatcher
{
public:
    ZuBoundsDispatcher(const std::shared_ptr<ZuConnectionRegistry> &registry, const Ice::DispatcherPtr &next);

    void dispatch(const Ice::DispatcherCallPtr &call, const Ice::ConnectionPtr &connection) override;

private:
    class Call;

    const std::shared_ptr<ZuConnectionRegistry> m_registry;
    const Ice::DispatcherPtr m_next;
    ZuDispatchPlaces m_places;
};

} // namespace zuicebounds
