#pragma once

#include "zuice_global.h"

#include <Ice/Instrumentation.h>

#include <string>

namespace zuice {

// Bounds how long a stream connection to one object adapter lives, whatever its peer sends: the
// first message (of any kind, heartbeats included) that arrives on a connection older than the
// bound closes it. A connection that stays silent is left to the adapter's idle bound, which
// closes it without a message; so a peer cannot hold a connection to that adapter much longer
// than the bound, neither by keeping silent nor by talking. Meant for an adapter that answers
// one round trip (an echo) and whose callers need no connection of their own for longer: an
// idempotent call that meets the end of its connection is sent again on a new one by Ice.
// Datagrams and the connections of other adapters, the server's own included, are left alone.
//
// Installed as the communicator's observer (Ice::InitializationData::observer); it observes
// nothing else.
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
    class Connection;

    const std::string m_adapterName;
    const int m_seconds;
};

} // namespace zuice
