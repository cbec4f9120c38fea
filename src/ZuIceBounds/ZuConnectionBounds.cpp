#include "ZuConnectionBounds.h"

#include <Ice/Ice.h>
#include <IceUtil/Time.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace zuicebounds {

namespace {

// A message's header, which Ice reports on its own when it has read it; the message's body (if
// any) follows.
const int HeaderBytes = 14;
// What a request's body holds beyond the size Ice reports to the dispatch observer: its request
// id (or, in a batch, the batch's count, once).
const int RequestIdBytes = 4;

// "address:port" of the peer, or "" when the transport has no address.
std::string PeerOf(const Ice::ConnectionInfoPtr &info)
{
    for (Ice::ConnectionInfoPtr layer = info; layer; layer = layer->underlying) {
        if (const Ice::IPConnectionInfoPtr ip = Ice::IPConnectionInfoPtr::dynamicCast(layer))
            return ip->remoteAddress + ":" + std::to_string(ip->remotePort);
    }
    return std::string();
}

} // namespace

// The observer of one connection: what the server holds for its peer (requests read and not yet
// served, answers not yet written), and when its time is up.
class ZuConnectionBounds::Connection : public Ice::Instrumentation::ConnectionObserver
{
public:
    Connection(const std::weak_ptr<Registry> &registry, const Ice::ConnectionInfoPtr &info, std::int64_t heldBytes,
               int lifetimeSeconds);

    void attach() override {}
    // Called once, when the connection is gone: it is no longer found.
    void detach() override;
    void failed(const std::string &) override {}
    // Ice writes and reads under these calls and closes the connection with what they throw.
    void sentBytes(Ice::Int num) override;
    void receivedBytes(Ice::Int num) override;

    // A request is being served through adapter, whose communicator's log gets the line of a
    // connection closed for what it held.
    void servedBy(const Ice::ObjectAdapterPtr &adapter);
    // A request whose body held bytes is served.
    void served(std::int64_t bytes);
    // Counts an answer of bytes on the wire, made for the peer; true (once) when the connection
    // now holds more than the bound.
    bool answered(std::int64_t bytes);
    // Writes the line of a connection closed for what it held, when its log is known.
    void report();

private:
    void failIfTimeIsUp() const;
    // Whether the connection holds more than the bound for the first time; under m_mutex.
    bool passes();

    const std::weak_ptr<Registry> m_registry;
    const std::string m_peer;
    const std::string m_adapterName;
    const std::int64_t m_bound;
    const bool m_lives;
    const IceUtil::Time m_end;

    std::mutex m_mutex;
    // Bytes of request bodies read and not yet served.
    std::int64_t m_requests = 0;
    // Bytes of answers made and not yet written.
    std::int64_t m_unanswered = 0;
    bool m_passed = false;
    Ice::ObjectAdapterPtr m_adapter;
};

// The connections that are observed, by the connection information Ice hands out for them (one
// object per connection, which Ice keeps and hands out again; an entry keeps it, so that no other
// connection's information takes its address while the entry lasts).
class ZuConnectionBounds::Registry
{
public:
    void add(const Ice::ConnectionInfoPtr &info, const ConnectionPtr &connection)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections[info.get()] = Entry{info, connection};
    }

    void remove(const Connection *connection)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto entry = m_connections.begin(); entry != m_connections.end();) {
            if (entry->second.connection.get() == connection)
                entry = m_connections.erase(entry);
            else
                ++entry;
        }
    }

    ConnectionPtr find(const Ice::ConnectionInfo *info) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_connections.find(info);
        return found == m_connections.end() ? ConnectionPtr() : found->second.connection;
    }

private:
    struct Entry
    {
        Ice::ConnectionInfoPtr info;
        ConnectionPtr connection;
    };

    mutable std::mutex m_mutex;
    std::map<const Ice::ConnectionInfo *, Entry> m_connections;
};

// The observer of one request: its body is held until it is served, its answer until the peer
// takes it; the connection is closed when that passes the bound.
class ZuConnectionBounds::Answer : public Ice::Instrumentation::DispatchObserver
{
public:
    Answer(const ConnectionPtr &observer, const Ice::ConnectionPtr &connection, std::int64_t requestBytes)
        : m_observer(observer)
        , m_connection(connection)
        , m_requestBytes(requestBytes)
    {
    }

    void attach() override {}
    // Called once the request is served (answered or not).
    void detach() override
    {
        if (!m_served.exchange(true))
            m_observer->served(m_requestBytes);
    }
    void failed(const std::string &) override {}
    void userException() override {}

    // Called with the answer made, before Ice queues it.
    void reply(Ice::Int size) override
    {
        if (!m_observer->answered(std::int64_t(size) + HeaderBytes + RequestIdBytes))
            return;
        // What the connection holds is freed with it; this answer is dropped.
        m_connection->close(Ice::ConnectionCloseForcefully);
        m_observer->report();
    }

private:
    const ConnectionPtr m_observer;
    const Ice::ConnectionPtr m_connection;
    const std::int64_t m_requestBytes;
    std::atomic<bool> m_served{false};
};

ZuConnectionBounds::Connection::Connection(const std::weak_ptr<Registry> &registry, const Ice::ConnectionInfoPtr &info,
                                           std::int64_t heldBytes, int lifetimeSeconds)
    : m_registry(registry)
    , m_peer(PeerOf(info))
    , m_adapterName(info->adapterName)
    , m_bound(heldBytes)
    , m_lives(lifetimeSeconds > 0)
    , m_end(IceUtil::Time::now(IceUtil::Time::Monotonic) + IceUtil::Time::seconds(lifetimeSeconds))
{
}

void ZuConnectionBounds::Connection::detach()
{
    if (const std::shared_ptr<Registry> registry = m_registry.lock())
        registry->remove(this);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_adapter = nullptr;
}

void ZuConnectionBounds::Connection::failIfTimeIsUp() const
{
    if (m_lives && IceUtil::Time::now(IceUtil::Time::Monotonic) >= m_end)
        throw Ice::ConnectionTimeoutException(__FILE__, __LINE__);
}

bool ZuConnectionBounds::Connection::passes()
{
    if (m_passed || m_requests + m_unanswered <= m_bound)
        return false;
    m_passed = true;
    return true;
}

void ZuConnectionBounds::Connection::receivedBytes(Ice::Int num)
{
    failIfTimeIsUp();
    // A header alone (a heartbeat, a close message) is nothing the server keeps.
    if (num == HeaderBytes)
        return;
    bool passed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests += num;
        passed = passes();
    }
    if (passed) {
        report();
        throw Ice::MemoryLimitException(__FILE__, __LINE__, "the peer does not take its answers");
    }
}

void ZuConnectionBounds::Connection::sentBytes(Ice::Int num)
{
    failIfTimeIsUp();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Bytes written with no answer waiting (the connection's greeting, a close message) count for
    // nothing.
    m_unanswered = std::max<std::int64_t>(0, m_unanswered - num);
}

void ZuConnectionBounds::Connection::servedBy(const Ice::ObjectAdapterPtr &adapter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_adapter)
        m_adapter = adapter;
}

void ZuConnectionBounds::Connection::served(std::int64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A body chunk read in just a header's length went uncounted.
    m_requests = std::max<std::int64_t>(0, m_requests - bytes);
}

bool ZuConnectionBounds::Connection::answered(std::int64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unanswered += bytes;
    return passes();
}

void ZuConnectionBounds::Connection::report()
{
    Ice::ObjectAdapterPtr adapter;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        adapter = m_adapter;
    }
    if (!adapter)
        return;
    try {
        adapter->getCommunicator()->getLogger()->warning(
            "closed the connection from " + m_peer + " to " + m_adapterName + ": it made the server hold more than "
            + std::to_string(m_bound >> 20) + " MiB of its requests and of answers it did not take");
    } catch (const Ice::LocalException &) {
        // The communicator is going: nobody reads its log any more.
    }
}

ZuConnectionBounds::ZuConnectionBounds(std::int64_t heldBytes, const std::string &adapterName, int lifetimeSeconds)
    : m_registry(std::make_shared<Registry>())
    , m_heldBytes(heldBytes)
    , m_adapterName(adapterName)
    , m_lifetimeSeconds(adapterName.empty() ? 0 : std::max(0, lifetimeSeconds))
{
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
                                          Ice::Instrumentation::ConnectionState,
                                          const Ice::Instrumentation::ConnectionObserverPtr &old)
{
    // Called again at each change of state: the connection keeps its observer, and the
    // information it is known by now.
    if (old) {
        if (Connection *mine = dynamic_cast<Connection *>(old.get())) {
            if (info)
                m_registry->add(info, mine);
            return old;
        }
    }
    if (!info || !info->incoming || (!m_adapterName.empty() && info->adapterName != m_adapterName))
        return nullptr;
    if (endpoint && endpoint->getInfo() && endpoint->getInfo()->datagram())
        return nullptr;
    const ConnectionPtr connection = new Connection(m_registry, info, m_heldBytes, m_lifetimeSeconds);
    m_registry->add(info, connection);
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
                                                                                 Ice::Int size)
{
    // A request from within the process has no connection.
    if (!current.con || !current.adapter)
        return nullptr;
    Ice::ConnectionInfoPtr info;
    try {
        info = current.con->getInfo();
    } catch (const Ice::LocalException &) {
        // Closed already: its answer goes nowhere.
        return nullptr;
    }
    const ConnectionPtr observer = m_registry->find(info.get());
    if (!observer)
        return nullptr;
    observer->servedBy(current.adapter);
    return new Answer(observer, current.con, std::int64_t(size) + RequestIdBytes);
}

void ZuConnectionBounds::setObserverUpdater(const Ice::Instrumentation::ObserverUpdaterPtr &)
{
}

} // namespace zuicebounds
