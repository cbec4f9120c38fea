#pragma once

#include "zuice_global.h"

#include <Ice/Instrumentation.h>

#include <string>

namespace zuice {

// For the stream connections to one object adapter, the bound every server of the suite keeps on
// what a peer makes it hold (zuicebounds::ZuConnectionBounds: requests not yet served, answers not
// yet taken), and besides a bound on how long such a connection lives, however its peer sends or
// reads: the first message (of any kind, heartbeats included) that arrives on a connection older
// than the bound, and the first bytes written to it after the bound, close it. A connection that
// stays silent is left to the adapter's idle bound, which closes it without a message, and one
// whose messages stand still to the endpoints' time-out; so a peer cannot hold a connection to
// that adapter much longer than the bound, neither by keeping silent nor by talking nor by reading
// slowly. Meant for an adapter that answers one round trip (an echo) and whose callers need no
// connection of their own for longer: an idempotent call that meets the end of its connection is
// sent again on a new one by Ice. Datagrams and the connections of other adapters (a router's own,
// which only its certificate reaches and which carries every session), the server's own included,
// are left alone.
//
// Installed as the communicator's observer (Ice::InitializationData::observer), in place of the
// server's plain bounds; it observes nothing else.
class ZUICE_EXPORT ZuConnectionLifetime : public Ice::Instrumentation::CommunicatorObserver
{
public:
    // seconds: the bound (at least 1).
    ZuConnectionLifetime(const std::string &adapterName, int seconds);

    Ice::Instrumentation::ObserverPtr getConnectionEstablishmentObserver(const Ice::EndpointPtr &endpoint,
                                                                        const std::string &connector) override;
    Ice::Instrumentation::ObserverPtr getEndpointLookupObserver(const Ice::EndpointPtr &endpoint) override;
    Ice::Instrumentation::ConnectionObserverPtr
    getConnectionObserver(const Ice::ConnectionInfoPtr &info, const Ice::EndpointPtr &endpoint,
                          Ice::Instrumentation::ConnectionState state,
                          const Ice::Instrumentation::ConnectionObserverPtr &old) override;
    Ice::Instrumentation::ThreadObserverPtr
    getThreadObserver(const std::string &parent, const std::string &id, Ice::Instrumentation::ThreadState state,
                      const Ice::Instrumentation::ThreadObserverPtr &old) override;
    Ice::Instrumentation::InvocationObserverPtr getInvocationObserver(const Ice::ObjectPrx &proxy,
                                                                      const std::string &operation,
                                                                      const Ice::Context &context) override;
    Ice::Instrumentation::DispatchObserverPtr getDispatchObserver(const Ice::Current &current, Ice::Int size) override;
    void setObserverUpdater(const Ice::Instrumentation::ObserverUpdaterPtr &updater) override;

private:
    // The shared rule, given the lifetime; this class only hands it on.
    const Ice::Instrumentation::CommunicatorObserverPtr m_bounds;
};

} // namespace zuice
