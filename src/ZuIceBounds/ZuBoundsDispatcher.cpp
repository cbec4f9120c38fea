#include "ZuBoundsDispatcher.h"

#include "ZuConnectionRegistry.h"

#include <Ice/Ice.h>

namespace zuicebounds {

namespace {

// A message's header: what a heartbeat is made of.
const int HeaderBytes = 14;

// Hears a connection's heartbeats for nothing: that Ice hands them over is what counts.
class IgnoredHeartbeat : public Ice::HeartbeatCallback
{
public:
    void heartbeat(const Ice::ConnectionPtr &) override {}
};

// Hears that Ice has finished a connection: its messages and answers are freed by then.
class FinishedConnection : public Ice::CloseCallback
{
public:
    explicit FinishedConnection(const ZuBoundedConnectionPtr &connection)
        : m_connection(connection)
    {
    }

    void closed(const Ice::ConnectionPtr &) override { m_connection->finishedByIce(); }

private:
    const ZuBoundedConnectionPtr m_connection;
};

} // namespace

// What Ice handed over from a bounded connection, held until it has run.
class ZuBoundsDispatcher::Call : public ZuDispatchPlaces::Call
{
public:
    Call(const Ice::DispatcherCallPtr &call, const ZuBoundedConnectionPtr &connection, std::int64_t handedBytes,
         bool onIceThread)
        : m_call(call)
        , m_connection(connection)
        , m_handedBytes(handedBytes)
        , m_onIceThread(onIceThread)
    {
    }

    void run() override
    {
        // Ice runs every call it hands over; the connection hears the end of it whatever happens.
        struct Finish
        {
            const Call &call;
            ~Finish() { call.m_connection->finished(call.m_handedBytes, call.m_onIceThread); }
        } finish{*this};
        m_call->run();
    }

    std::int64_t waitingBytes() const override
    {
        return m_handedBytes + ZuBoundedConnection::MessageOverheadBytes;
    }

private:
    const Ice::DispatcherCallPtr m_call;
    const ZuBoundedConnectionPtr m_connection;
    const std::int64_t m_handedBytes;
    const bool m_onIceThread;
};

ZuBoundsDispatcher::ZuBoundsDispatcher(const std::shared_ptr<ZuConnectionRegistry> &registry,
                                       const Ice::DispatcherPtr &next)
    : m_registry(registry)
    , m_next(next)
    , m_places(next ? 0 : registry->settings().dispatchThreads - 1, registry->settings().waitingCallBytes,
               registry->settings().waitingCallMs)
{
}

void ZuBoundsDispatcher::dispatch(const Ice::DispatcherCallPtr &call, const Ice::ConnectionPtr &connection)
{
    Ice::DispatcherCallPtr handed = call;
    bool atOnce = !m_next;
    // Only what comes from an incoming connection that is bounded is counted.
    if (const ZuBoundedConnectionPtr bounded = m_registry->find(connection)) {
        bool firstTime = false;
        const std::int64_t bytes = bounded->handedOver(connection, bounded->readMark(), atOnce, &firstTime);
        if (firstTime) {
            m_registry->firstServed(*bounded);
            try {
                connection->setHeartbeatCallback(new IgnoredHeartbeat);
                connection->setCloseCallback(new FinishedConnection(bounded));
            } catch (const Ice::LocalException &) {
                // Closed meanwhile.
            }
        }
        const IceUtil::Handle<Call> bound = new Call(call, bounded, bytes, atOnce);
        if (bytes == HeaderBytes) {
            ZuDispatchPlaces::runOne(bound);
            return;
        }
        if (atOnce && bytes > 0 && bounded->standing(IceUtil::Time::now(IceUtil::Time::Monotonic)).working()) {
            m_places.run(bound);
            return;
        }
        handed = bound;
    }
    if (atOnce)
        ZuDispatchPlaces::runOne(handed);
    else
        m_next->dispatch(handed, connection);
}

} // namespace zuicebounds
