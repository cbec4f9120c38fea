#include "ZuRouterSessions.h"

#include "ZuConnectionBoundServant.h"

#include <Ice/Ice.h>

#include <vector>

namespace zuice {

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

Ice::ObjectPrx ZuRouterSessions::add(const Ice::Current &current, const Ice::ObjectPtr &servant,
                                     const EndAction &end)
{
    if (!current.con)
        return current.adapter->addWithUUID(servant);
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
    const auto of = m_connectionOf.find(identity);
    if (of == m_connectionOf.end())
        return;
    const auto link = m_links.find(of->second);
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
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto link = m_links.find(connection.get());
        if (link == m_links.end())
            return;
        for (const auto &session : link->second.sessions)
            ended.emplace_back(session.first, session.second);
        m_links.erase(link);
    }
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

void ZuRouterSessions::watch(const Ice::ConnectionPtr &connection)
{
    try {
        connection->setACM(HeartbeatSeconds, Ice::CloseOff, Ice::HeartbeatAlways);
    } catch (const Ice::Exception &) {
        // A connection that cannot take settings any more is closing: the callback comes below.
    }
    connection->setCloseCallback(new CloseCallback(this));
}

Ice::ObjectPrx ZuRouterSessions::sameKind(const Ice::ObjectPrx &proxy, const Ice::ConnectionPtr &connection)
{
    const Ice::EndpointPtr local = connection->getEndpoint();
    const Ice::EndpointInfoPtr localInfo = local ? local->getInfo() : nullptr;
    if (!localInfo)
        return proxy;
    Ice::EndpointSeq kept;
    for (const Ice::EndpointPtr &endpoint : proxy->ice_getEndpoints()) {
        if (endpoint->getInfo()->type() == localInfo->type())
            kept.push_back(endpoint);
    }
    return kept.empty() ? proxy : proxy->ice_endpoints(kept);
}

} // namespace zuice
