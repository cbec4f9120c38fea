/*
 * Keeps two maps in step under m_mutex: each connection with its sessions, and each session
 * identity with its connection. add fills both and starts the watch on a connection it has not
 * met; remove and connectionClosed take entries out again. readingHeld and readingResumed switch
 * the silence watch of the known connections off and on. Where both mutexes are needed,
 * m_watchMutex is taken before m_mutex, and end actions, adapter calls and connection settings run
 * with m_mutex released.
 */
#include "ZuRouterSessions.h"

#include "ZuConnectionBoundServant.h"

#include <Ice/Ice.h>

#include <algorithm>
#include <vector>

namespace zuice {

// Holds a counted handle, so the sessions object stays alive for as long as a connection keeps
// this callback.
class ZuRouterSessions::CloseCallback : public Ice::CloseCallback
{
public:
    explicit CloseCallback(const ZuRouterSessionsPtr &sessions)
        : m_sessions(sessions)
    {
    }

    void closed(const Ice::ConnectionPtr &connection) override { m_sessions->connectionClosed(connection); }

private:
    const ZuRouterSessionsPtr m_sessions;
};

ZuRouterSessions::ZuRouterSessions() = default;

ZuRouterSessions::~ZuRouterSessions() = default;

void ZuRouterSessions::setRouterCheck(const std::shared_ptr<const ZuRouterCheck> &check)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_check = check;
}

void ZuRouterSessions::setRouterAddresses(const std::vector<std::string> &addresses)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routerAddresses = addresses;
}

void ZuRouterSessions::setSilenceBound(int seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // closeWhenSilent reads 0 as "watch nothing", so 0 and negative values become 1 here.
    m_silenceSeconds = std::max(1, seconds);
}

void ZuRouterSessions::setLog(const LogIPtr &log)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log = log;
}

std::shared_ptr<const ZuRouterCallbackCheck> ZuRouterSessions::callbackCheck(const Ice::ObjectPrx &control) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::make_shared<const ZuRouterCallbackCheck>(control, m_routerAddresses, m_log);
}

Ice::ObjectPrx ZuRouterSessions::add(const Ice::Current &current, const Ice::ObjectPtr &servant,
                                     const EndAction &end)
{
    if (!current.con)
        return current.adapter->addWithUUID(servant);
    // The check in force now goes to the servant; a later setRouterCheck reaches only sessions
    // added after it.
    std::shared_ptr<const ZuRouterCheck> check;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        check = m_check;
    }
    const Ice::ObjectPrx proxy =
        current.adapter->addWithUUID(new ZuConnectionBoundServant(servant, current.con, check));
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto link = m_links.find(current.con.get());
        if (link == m_links.end()) {
            // The link's own handle keeps the connection alive, so its address, the key of the
            // map, cannot pass to another connection while the entry stands.
            link = m_links.emplace(current.con.get(), Link{current.con, {}}).first;
            first = true;
        }
        link->second.sessions.emplace(proxy->ice_getIdentity(), Session{current.adapter, end});
        m_connectionOf[proxy->ice_getIdentity()] = current.con.get();
    }
    // Outside the lock: on a connection that has closed already the callback comes at once.
    if (first)
        watch(current.con);
    return sameKind(proxy, current.con);
}

void ZuRouterSessions::remove(const Ice::Identity &identity)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Untied sessions were never entered, so their identity is not found here and nothing happens.
    const auto of = m_connectionOf.find(identity);
    if (of == m_connectionOf.end())
        return;
    const auto link = m_links.find(of->second);
    // A link that loses its last session stays, so the next session on that connection does not
    // set up the watch a second time. If an end action calls remove, connectionClosed has taken
    // the link out already and only the entry in m_connectionOf is left to erase.
    if (link != m_links.end())
        link->second.sessions.erase(identity);
    m_connectionOf.erase(of);
}

std::size_t ZuRouterSessions::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connectionOf.size();
}

void ZuRouterSessions::connectionClosed(const Ice::ConnectionPtr &connection)
{
    std::vector<std::pair<Ice::Identity, Session>> ended;
    LogIPtr log;
    int silence = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Whoever takes the link out under the lock owns its sessions: a second call for the same
        // connection finds no link and returns, so no end action runs twice.
        const auto link = m_links.find(connection.get());
        if (link == m_links.end())
            return;
        for (const auto &session : link->second.sessions)
            ended.emplace_back(session.first, session.second);
        m_links.erase(link);
        log = m_log;
        silence = m_silenceSeconds;
    }
    if (log && !ended.empty() && closedForSilence(connection))
        log->warning("the router connection " + describe(connection) + " was silent for " + std::to_string(silence)
                     + " s and is closed; its " + std::to_string(ended.size())
                     + " session(s) end (a router must send heartbeats: Ice.ACM.Client.Heartbeat=3)");
    // Each step has its own try block, so a std::exception from one end action keeps neither its
    // own servant in the adapter nor the sessions after it from ending.
    for (const auto &session : ended) {
        try {
            if (session.second.end)
                session.second.end();
        } catch (const std::exception &) {
            // The servant leaves all the same.
        }
        try {
            session.second.adapter->remove(session.first);
        } catch (const Ice::Exception &) {
            // Gone already, or the adapter itself is going.
        }
    }
    // The sessions stop counting only once they have left: whoever sees them gone from size()
    // finds nothing they had joined either.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &session : ended) {
        const auto of = m_connectionOf.find(session.first);
        if (of != m_connectionOf.end() && of->second == connection.get())
            m_connectionOf.erase(of);
    }
}

void ZuRouterSessions::readingHeld()
{
    changeHolds(1);
}

void ZuRouterSessions::readingResumed()
{
    changeHolds(-1);
}

// Only a change between no hold and some hold touches the connections. With two overlapping holds
// the count goes 1, 2, 1, 0: the first step stops the watch, the last starts it, and the two
// between return early.
void ZuRouterSessions::changeHolds(int change)
{
    const std::lock_guard<std::mutex> watching(m_watchMutex);
    std::vector<Ice::ConnectionPtr> connections;
    int silence = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool wasHeld = m_readingHolds > 0;
        // A resume without a matching hold leaves the count at 0, so the next hold still counts as
        // the first.
        m_readingHolds = std::max(0, m_readingHolds + change);
        const bool held = m_readingHolds > 0;
        if (held == wasHeld)
            return;
        // The copied handles keep the connections alive for the calls made after m_mutex is
        // released.
        for (const auto &link : m_links)
            connections.push_back(link.second.connection);
        silence = held ? 0 : m_silenceSeconds;
    }
    for (const Ice::ConnectionPtr &connection : connections)
        closeWhenSilent(connection, silence);
}

void ZuRouterSessions::watch(const Ice::ConnectionPtr &connection)
{
    {
        const std::lock_guard<std::mutex> watching(m_watchMutex);
        int silence = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A connection first met during a hold starts unwatched. The resume finds it all the
            // same, because add enters it in m_links before it calls watch.
            silence = m_readingHolds > 0 ? 0 : m_silenceSeconds;
        }
        closeWhenSilent(connection, silence);
    }
    // Set with neither mutex held, since connectionClosed takes m_mutex. The callback makes a
    // counted handle from this, so the object must be owned by a ZuRouterSessionsPtr.
    connection->setCloseCallback(new CloseCallback(this));
}

void ZuRouterSessions::closeWhenSilent(const Ice::ConnectionPtr &connection, int seconds)
{
    try {
        // Closed once nothing arrived for the bound and none of its calls is running (a running
        // call is the server's doing, not the router's silence). No heartbeats of the server's
        // own: Ice counts what a connection sends as activity too, so they would keep a silent
        // connection open. A time-out of 0 watches nothing, and the next one starts counting
        // when it is set.
        if (seconds > 0)
            connection->setACM(seconds, Ice::CloseOnIdle, Ice::HeartbeatOff);
        else
            connection->setACM(0, Ice::CloseOff, Ice::HeartbeatOff);
    } catch (const Ice::Exception &) {
        // A connection that cannot take settings any more is closing: its callback comes.
    }
}

bool ZuRouterSessions::closedForSilence(const Ice::ConnectionPtr &connection)
{
    try {
        // Throws the cause a connection ended with; an idle close by ACM leaves a
        // ConnectionTimeoutException.
        connection->throwException();
    } catch (const Ice::ConnectionTimeoutException &) {
        return true;
    } catch (const Ice::Exception &) {
        // Closed for another reason.
    }
    return false;
}

std::string ZuRouterSessions::describe(const Ice::ConnectionPtr &connection)
{
    try {
        // Secure and WebSocket layers wrap the information of the transport below them, so the
        // walk goes down until a layer has an IP address: WebSocket over SSL over TCP takes two
        // steps.
        for (Ice::ConnectionInfoPtr info = connection->getInfo(); info; info = info->underlying) {
            const Ice::IPConnectionInfoPtr ip = Ice::IPConnectionInfoPtr::dynamicCast(info);
            if (ip)
                return "from " + ip->remoteAddress;
        }
    } catch (const Ice::Exception &) {
        // A closed connection may keep its information to itself.
    }
    return "over " + connection->type();
}

Ice::ObjectPrx ZuRouterSessions::sameKind(const Ice::ObjectPrx &proxy, const Ice::ConnectionPtr &connection)
{
    const Ice::EndpointPtr local = connection->getEndpoint();
    const Ice::EndpointInfoPtr localInfo = local ? local->getInfo() : nullptr;
    if (!localInfo)
        return proxy;
    Ice::EndpointSeq kept;
    for (const Ice::EndpointPtr &endpoint : proxy->ice_getEndpoints()) {
        // With tcp and ssl endpoints in the proxy and a request that came over ssl, only the ssl
        // ones are kept.
        if (endpoint->getInfo()->type() == localInfo->type())
            kept.push_back(endpoint);
    }
    // An empty list would leave the proxy without an address to call, so the unfiltered proxy is
    // returned instead.
    return kept.empty() ? proxy : proxy->ice_endpoints(kept);
}

} // namespace zuice
