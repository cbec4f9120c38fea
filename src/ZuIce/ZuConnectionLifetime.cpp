/*
 * Passes each observer request that Ice makes to one shared bounds object, set up with an adapter
 * name and a lifetime in seconds. The constructor makes that object and the other methods only
 * forward to it, returning its answer unchanged. No state is kept here besides the handle, so
 * whatever limits a connection is decided in the bounds object.
 */
#include "ZuConnectionLifetime.h"

#include "ZuConnectionBounds.h"

#include <algorithm>

namespace zuice {

// Seconds below 1 are raised to 1: 0 and -5 both give a one-second lifetime, while 30 stays 30.
// The limit on held bytes is the bounds' own default. The new object is owned by the
// reference-counted handle, so no destructor has to delete it.
ZuConnectionLifetime::ZuConnectionLifetime(const std::string &adapterName, int seconds)
    : m_bounds(new zuicebounds::ZuConnectionBounds(zuicebounds::ZuConnectionBounds::DefaultHeldBytes,
                                                   adapterName, std::max(1, seconds)))
{
}

Ice::Instrumentation::ObserverPtr ZuConnectionLifetime::getConnectionEstablishmentObserver(
    const Ice::EndpointPtr &endpoint, const std::string &connector)
{
    return m_bounds->getConnectionEstablishmentObserver(endpoint, connector);
}

Ice::Instrumentation::ObserverPtr ZuConnectionLifetime::getEndpointLookupObserver(const Ice::EndpointPtr &endpoint)
{
    return m_bounds->getEndpointLookupObserver(endpoint);
}

// The old observer is the one Ice already holds for this connection, if there is one. It must go
// along with the new state, since the bounds object sees nothing of it otherwise.
Ice::Instrumentation::ConnectionObserverPtr
ZuConnectionLifetime::getConnectionObserver(const Ice::ConnectionInfoPtr &info, const Ice::EndpointPtr &endpoint,
                                            Ice::Instrumentation::ConnectionState state,
                                            const Ice::Instrumentation::ConnectionObserverPtr &old)
{
    return m_bounds->getConnectionObserver(info, endpoint, state, old);
}

Ice::Instrumentation::ThreadObserverPtr
ZuConnectionLifetime::getThreadObserver(const std::string &parent, const std::string &id,
                                        Ice::Instrumentation::ThreadState state,
                                        const Ice::Instrumentation::ThreadObserverPtr &old)
{
    return m_bounds->getThreadObserver(parent, id, state, old);
}

Ice::Instrumentation::InvocationObserverPtr
ZuConnectionLifetime::getInvocationObserver(const Ice::ObjectPrx &proxy, const std::string &operation,
                                            const Ice::Context &context)
{
    return m_bounds->getInvocationObserver(proxy, operation, context);
}

Ice::Instrumentation::DispatchObserverPtr ZuConnectionLifetime::getDispatchObserver(const Ice::Current &current,
                                                                                   Ice::Int size)
{
    return m_bounds->getDispatchObserver(current, size);
}

// The updater is handed on and not kept here, so only the bounds object can use it to have Ice
// refresh its observers.
void ZuConnectionLifetime::setObserverUpdater(const Ice::Instrumentation::ObserverUpdaterPtr &updater)
{
    m_bounds->setObserverUpdater(updater);
}

} // namespace zuice
