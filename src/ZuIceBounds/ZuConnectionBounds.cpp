#include "ZuConnectionBounds.h"

#include "ZuBoundedConnection.h"
#include "ZuBoundsDispatcher.h"
#include "ZuConnectionRegistry.h"
#include "ZuTlsHandshakes.h"

#include <Ice/Ice.h>
#include <IceSSL/ConnectionInfo.h>

namespace zuicebounds {

namespace {

// What an answer's message holds beyond the size Ice reports to the dispatch observer: its header
// and its request id.
const int AnswerHeaderBytes = 14 + 4;

bool IsTls(const Ice::ConnectionInfoPtr &info)
{
    for (Ice::ConnectionInfoPtr layer = info; layer; layer = layer->underlying) {
        if (IceSSL::ConnectionInfoPtr::dynamicCast(layer))
            return true;
    }
    return false;
}

} // namespace

// The observer of one request: its answer is charged from the moment it is made until the peer
// takes it; the connection is closed when it does not fit. Once the answer is queued, a barrier
// follows it when the connection's answers have grown to half its bound.
class ZuConnectionBounds::Answer : public Ice::Instrumentation::DispatchObserver
{
public:
    Answer(const std::shared_ptr<ZuConnectionRegistry> &registry, const ZuBoundedConnectionPtr &observer,
           const Ice::ConnectionPtr &connection)
        : m_registry(registry)
        , m_observer(observer)
        , m_connection(connection)
    {
    }

    void attach() override { m_observer->dispatchBegun(); }
    // Called once the request is served (answered or not), its answer queued.
    void detach() override
    {
        m_observer->dispatchEnded();
        if (m_answer < 0)
            return;
        m_observer->queued(m_answer);
        m_observer->sendBarrierIfDue();
    }
    void failed(const std::string &) override {}
    void userException() override {}

    // Called with the answer made, before Ice queues it.
    void reply(Ice::Int size) override
    {
        std::string why;
        bool passed = false;
        if (m_observer->answered(std::int64_t(size) + AnswerHeaderBytes, &m_answer, &why, &passed))
            return;
        // What the connection holds is freed with it; this answer is dropped.
        if (const std::shared_ptr<ZuConnectionRegistry> registry = m_registry.lock()) {
            registry->report(ZuCutLog::Reason::Held, *m_observer, why);
            if (passed)
                registry->passedItsBound(*m_observer);
        }
        m_connection->close(Ice::ConnectionCloseForcefully);
    }

private:
    const std::weak_ptr<ZuConnectionRegistry> m_registry;
    const ZuBoundedConnectionPtr m_observer;
    const Ice::ConnectionPtr m_connection;
    std::int64_t m_answer = -1;
};

ZuConnectionBounds::ZuConnectionBounds(const ZuBoundsSettings &settings)
    : m_registry(std::make_shared<ZuConnectionRegistry>(settings))
{
}

ZuConnectionBounds::~ZuConnectionBounds() = default;

void ZuConnectionBounds::narrowTo(const std::string &adapterName, int lifetimeSeconds)
{
    m_registry->narrowTo(adapterName, lifetimeSeconds);
}

void ZuConnectionBounds::setLogger(const Ice::LoggerPtr &logger)
{
    m_registry->setLogger(logger);
}

Ice::DispatcherPtr ZuConnectionBounds::dispatcher(const Ice::DispatcherPtr &next) const
{
    return new ZuBoundsDispatcher(m_registry, next);
}

bool ZuConnectionBounds::watchHandshakes(const Ice::CommunicatorPtr &communicator) const
{
    return ZuTlsHandshakes::watch(communicator, m_registry);
}

ZuBoundsSettings ZuConnectionBounds::settings() const
{
    return m_registry->settings();
}

Ice::Instrumentation::ObserverPtr ZuConnectionBounds::getConnectionEstablishmentObserver(const Ice::EndpointPtr &,
                                                                                        const std::string &)
{
    return nullptr;
}

Ice::Instrumentation::ObserverPtr ZuConnectionBounds::getEndpointLookupObserver(const Ice::EndpointPtr &)
{
    return nullptr;
}

Ice::Instrumentation::ConnectionObserverPtr
ZuConnectionBounds::getConnectionObserver(const Ice::ConnectionInfoPtr &info, const Ice::EndpointPtr &endpoint,
                                          Ice::Instrumentation::ConnectionState state,
                                          const Ice::Instrumentation::ConnectionObserverPtr &old)
{
    // Called again at each change of state: the connection keeps its observer, and the
    // information it is known by now.
    if (old) {
        if (ZuBoundedConnection *mine = dynamic_cast<ZuBoundedConnection *>(old.get())) {
            if (info)
                m_registry->rekey(info, mine);
            mine->stateChanged(state);
            return old;
        }
    }
    if (!info || !info->incoming || state == Ice::Instrumentation::ConnectionStateClosing
        || state == Ice::Instrumentation::ConnectionStateClosed)
        return nullptr;
    if (endpoint && endpoint->getInfo() && endpoint->getInfo()->datagram())
        return nullptr;
    // Ice shows a connection for the first time once it is set up: a TCP one on the thread that
    // accepted it, before that thread accepts another; a TLS one once its handshake has ended,
    // counted since its beginning. What this throws closes the connection (Ice's start of a
    // connection, and its reading, close it on any local exception), before anything else of it
    // is read.
    ZuBoundedConnectionPtr connection;
    if (IsTls(info)) {
        bool refused = false;
        connection = m_registry->handshakeEnded(info, &refused);
        if (refused)
            throw Ice::ConnectionRefusedException(__FILE__, __LINE__);
    } else if (m_registry->bounds(info)) {
        connection = m_registry->accepted(info);
        if (!connection)
            throw Ice::ConnectionRefusedException(__FILE__, __LINE__);
    }
    return connection;
}

Ice::Instrumentation::ThreadObserverPtr
ZuConnectionBounds::getThreadObserver(const std::string &, const std::string &, Ice::Instrumentation::ThreadState,
                                      const Ice::Instrumentation::ThreadObserverPtr &)
{
    return nullptr;
}

Ice::Instrumentation::InvocationObserverPtr
ZuConnectionBounds::getInvocationObserver(const Ice::ObjectPrx &, const std::string &, const Ice::Context &)
{
    return nullptr;
}

Ice::Instrumentation::DispatchObserverPtr ZuConnectionBounds::getDispatchObserver(const Ice::Current &current,
                                                                                 Ice::Int)
{
    // A request from within the process has no connection.
    if (!current.con)
        return nullptr;
    const ZuBoundedConnectionPtr observer = m_registry->find(current.con);
    if (!observer)
        return nullptr;
    return new Answer(m_registry, observer, current.con);
}

void ZuConnectionBounds::setObserverUpdater(const Ice::Instrumentation::ObserverUpdaterPtr &)
{
}

} // namespace zuicebounds
