#pragma once

#include "ZuBoundsSettings.h"

#include <Ice/Dispatcher.h>
#include <Ice/Instrumentation.h>
#include <Ice/Logger.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zuicebounds {

class ZuConnectionRegistry;

// Bounds what a server holds for its peers, and how long they may keep its connections: every
// incoming stream connection (TCP or SSL) to the adapters it bounds (all of the communicator's,
// or one); the one datagram "connection" serves every sender and is left alone.
//
// Held bytes: Ice reads a connection on while it cannot write to it, and keeps every request it
// has read until it is served and every answer until it is written, so a peer that sends requests
// and never reads would make the server hold their answers (and, while the server is busy, the
// requests) without end. A connection's requests are counted from their arrival until they are
// answered, its answers from the moment they are made until their last byte is written to the
// socket, all in bytes on the wire (ZuBoundedConnection); a connection whose count passes its
// bound is closed at once, and once all the connections together hold more than the server's
// budget, those that hold the most are (ZuConnectionRegistry). A peer that reads its answers is
// never near the bound: the server writes as fast as the peer takes.
//
// Time: a message must arrive, header included, within the idle bound, however its bytes trickle
// in; a connection on which nothing at all arrives for the idle bound and a half, while nothing
// of it is under way, is closed (Ice's idle close, which a trickle of bytes defers, comes first
// for one that is really idle). With a lifetime (one adapter bounded), a connection also ends once
// it is over, whether its peer sends, reads or neither: the first message read, or the first
// bytes written, after it fail the connection, and a sweep ends one that stays quiet. Meant for
// an adapter that answers one round trip (an echo) and whose callers need no connection of their
// own for longer: an idempotent call that meets the end of its connection is sent again on a new
// one by Ice.
//
// Count: one address keeps a bounded number of connections open, and all together a number below
// the process's descriptor limit (ZuConnectionCaps), so that strangers cannot keep others out.
//
// Installed as the communicator's observer (Ice::InitializationData::observer), with the
// dispatcher dispatcher() makes, before the communicator is made. The server's log gets a line for
// each connection closed for what it held, for its message or for the caps.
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
