#pragma once

#include <Ice/Instrumentation.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zuicebounds {

// Bounds what a server holds for each peer connected to it: every incoming stream connection (TCP
// or SSL) to the adapters it bounds (all of the communicator's, or one); the one datagram
// "connection" serves every sender and is left alone.
//
// Held bytes: Ice reads a connection on while it cannot write to it, and keeps every request it
// has read until it is served and every answer until it is written, so a peer that sends requests
// and never reads would make the server hold their answers (and, while the server is busy, the
// requests) without end. A connection's requests are counted from their arrival until they are
// served, its answers from the moment they are made until their last byte is written to the
// socket; a connection whose count passes the bound is closed at once, without a close message,
// and what it held is freed. A peer that reads its answers is never near the bound: the server writes as fast as the
// peer takes.
//
// Lifetime (optional, when one adapter is bounded): the first message read on a connection
// older than the bound, or the first bytes written to it after the bound, fail the connection, so
// a peer can hold it for little longer than the bound, however it sends or reads. Meant for an
// adapter that answers one round trip (an echo) and whose callers need no connection of their own
// for longer: an idempotent call that meets the end of its connection is sent again on a new one
// by Ice. A connection that neither sends nor reads is left to the adapter's idle bound and the
// endpoints' time-out.
//
// Installed as the communicator's observer (Ice::InitializationData::observer) before the
// communicator is made; it observes nothing else. The server's log (the communicator's logger)
// gets a line for each connection closed for what it held.
class ZuConnectionBounds : public Ice::Instrumentation::CommunicatorObserver
{
public:
    // heldBytes: the bound on what a connection holds; adapterName: the adapter whose connections
    // are bounded, an empty name every adapter; lifetimeSeconds, when above 0, also bounds the life
    // of the connections to adapterName.
    explicit ZuConnectionBounds(std::int64_t heldBytes = DefaultHeldBytes, const std::string &adapterName = std::string(),
                                int lifetimeSeconds = 0);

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

    // Three times what the suite's own file client keeps in flight on one connection at most (16
    // MiB in all, spread over four connections), so that its full read-ahead never comes near it.
    static constexpr std::int64_t DefaultHeldBytes = std::int64_t(12) << 20;

private:
    class Connection;
    class Answer;
    class Registry;
    typedef IceUtil::Handle<Connection> ConnectionPtr;

    const std::shared_ptr<Registry> m_registry;
    const std::int64_t m_heldBytes;
    const std::string m_adapterName;
    const int m_lifetimeSeconds;
};

} // namespace zuicebounds
