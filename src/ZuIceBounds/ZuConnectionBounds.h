#pragma once

#include "ZuBoundsSettings.h"

#include <Ice/Communicator.h>
#include <Ice/Dispatcher.h>
#include <Ice/Instrumentation.h>
#include <Ice/Logger.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zuicebounds {

class ZuConnectionRegistry;

// Bounds what a server holds for its peers, and how long they may keep its connections: every
// incoming stream connection (TCP or TLS) to the adapters it bounds (all of the communicator's, or
// one), from the moment Ice accepts it (ZuConnectionRegistry, with ZuTlsHandshakes for TLS); the
// one datagram "connection" serves every sender and is left alone.
//
// Held bytes: Ice reserves what a message's header claims as soon as it has read the header,
// reads a connection on while it cannot write to it, and keeps every request it has read until it
// is served and every answer until it is written, so a peer that sends and never reads, or sends
// headers and stops, would make the server hold without end. Each connection's message under way
// (from its header, the most a message may claim), its requests (from their arrival until they are
// answered) and its answers (from the moment they are made until their last byte is written) are
// charged, when committed, to the connection's bound and the server's budget
// (ZuBoundedConnection); what does not fit closes the connection that asks, or those that take
// longest to let go of what they hold (ZuConnectionRegistry::admit). A peer that reads its answers
// is never near the bound: the server writes as fast as the peer takes.
//
// Time: a message must arrive, header included, within the idle bound, however its bytes trickle
// in, and so must a TLS handshake end; a connection on which nothing at all arrives for twice the
// idle bound, while nothing of it is under way, is cut (Ice's idle close, which a trickle of bytes
// defers, comes first for one that is really idle). With a lifetime (one adapter bounded), a
// connection also ends once it is over, whether its peer sends, reads or neither: the first
// message read, or the first bytes written, after it fail the connection, and the sweep ends one
// that stays quiet. Meant for an adapter that answers one round trip (an echo) and whose callers
// need no connection of their own for longer: an idempotent call that meets the end of its
// connection is sent again on a new one by Ice.
//
// Count: one address keeps a bounded number of connections open, and all together a number below
// the process's descriptor limit (ZuConnectionCaps), so that strangers cannot keep others out; a
// connection being served never makes room for one that is not.
//
// Installed as the communicator's observer (Ice::InitializationData::observer), with the
// dispatcher dispatcher() makes, before the communicator is made; watchHandshakes once it is made.
// The server's log gets a few lines a second at most about the connections closed.
class ZuConnectionBounds : public Ice::Instrumentation::CommunicatorObserver
{
public:
    explicit ZuConnectionBounds(const ZuBoundsSettings &settings = ZuBoundsSettings());
    ~ZuConnectionBounds() override;

    // Before the communicator is made: bounds the connections to adapterName alone, each living
    // lifetimeSeconds at most (0: as long as its peer keeps to time).
    void narrowTo(const std::string &adapterName, int lifetimeSeconds);
    // The server's log; Ice's process logger when none is given.
    void setLogger(const Ice::LoggerPtr &logger);
    // The dispatcher to install: it hands what it gets to next, or runs it at once when next is
    // null.
    Ice::DispatcherPtr dispatcher(const Ice::DispatcherPtr &next) const;
    // Once the communicator is made, before its adapters accept: counts its TLS connections from
    // the beginning of their handshakes (ZuTlsHandshakes). False when it has no IceSSL over
    // OpenSSL.
    bool watchHandshakes(const Ice::CommunicatorPtr &communicator) const;
    ZuBoundsSettings settings() const;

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

    static constexpr std::int64_t DefaultHeldBytes = ZuBoundsSettings::DefaultHeldBytes;

private:
    class Answer;

    const std::shared_ptr<ZuConnectionRegistry> m_registry;
};

typedef IceUtil::Handle<ZuConnectionBounds> ZuConnectionBoundsPtr;

} // namespace zuicebounds
