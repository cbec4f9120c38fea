#include "ZuConnectionRegistry.h"

#include "ZuConnectionCaps.h"

#include <Ice/Ice.h>

#include <algorithm>

namespace zuicebounds {

namespace {

std::string MiB(std::int64_t bytes)
{
    return std::to_string((bytes + (1 << 19)) >> 20) + " MiB";
}

} // namespace

ZuConnectionRegistry::ZuConnectionRegistry(const ZuBoundsSettings &settings)
    : m_settings(settings)
{
    m_settings.idleSeconds = std::max(1, m_settings.idleSeconds);
    if (m_settings.connections <= 0)
        m_settings.connections = ZuConnectionCaps::total();
    m_settings.connectionsPerAddress = ZuConnectionCaps::perAddress(
        m_settings.connections, m_settings.connectionsPerAddress > 0 ? m_settings.connectionsPerAddress
                                                                     : ZuBoundsSettings::DefaultConnectionsPerAddress);
    m_sweeper = std::thread([this] { sweepUntilStopped(); });
}

ZuConnectionRegistry::~ZuConnectionRegistry()
{
    {
        std::lock_guard<std::mutex> lock(m_sweepMutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_sweeper.get_id() == std::this_thread::get_id())
        m_sweeper.detach();
    else
        m_sweeper.join();
}

void ZuConnectionRegistry::narrowTo(const std::string &adapterName, int lifetimeSeconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.adapterName = adapterName;
    m_settings.lifetimeSeconds = adapterName.empty() ? 0 : std::max(0, lifetimeSeconds);
}

void ZuConnectionRegistry::setLogger(const Ice::LoggerPtr &logger)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logger = logger;
}

ZuBoundsSettings ZuConnectionRegistry::settings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

bool ZuConnectionRegistry::bounds(const Ice::ConnectionInfoPtr &info) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return info && info->incoming && (m_settings.adapterName.empty() || info->adapterName == m_settings.adapterName);
}

ZuBoundedConnectionPtr ZuConnectionRegistry::add(const Ice::ConnectionInfoPtr &info,
                                                const std::weak_ptr<ZuConnectionRegistry> &self)
{
    Victims victims;
    ZuBoundedConnectionPtr connection;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connection = new ZuBoundedConnection(self, info, m_settings.heldBytes, m_settings.lifetimeSeconds);
        m_connections[connection->id()] = connection;
        m_infos[info.get()] = Info{info, connection};
        Address &address = m_addresses[connection->address()];
        ++address.open;
        ++m_open;
        const int fromAddress = address.open - address.cutting;
        if (fromAddress > m_settings.connectionsPerAddress) {
            if (markCut(connection))
                victims.emplace_back(connection, "its address keeps " + std::to_string(m_settings.connectionsPerAddress)
                                                     + " connections open already");
        } else if (m_open - m_cutting > m_settings.connections) {
            // The newcomer takes the place of the oldest connection of the address that keeps the
            // most, unless that is its own.
            const std::map<std::string, Address>::const_iterator most =
                std::max_element(m_addresses.begin(), m_addresses.end(), [](const auto &a, const auto &b) {
                    return a.second.open - a.second.cutting < b.second.open - b.second.cutting;
                });
            ZuBoundedConnectionPtr oldest;
            if (most->second.open - most->second.cutting > fromAddress) {
                for (const auto &entry : m_connections) {
                    if (entry.second->address() == most->first && !entry.second->cutting()) {
                        oldest = entry.second;
                        break;
                    }
                }
            }
            const ZuBoundedConnectionPtr victim = oldest ? oldest : connection;
            if (markCut(victim))
                victims.emplace_back(victim, "the server keeps " + std::to_string(m_settings.connections)
                                                 + " connections open at most, and its address kept the most");
        }
    }
    if (!victims.empty()) {
        for (const auto &victim : victims)
            reportCaps(*victim.first, victim.second);
        cut(Victims{{victims.front().first, std::string()}});
    }
    return connection;
}

void ZuConnectionRegistry::rekey(const Ice::ConnectionInfoPtr &info, const ZuBoundedConnectionPtr &connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_connections.count(connection->id()))
        m_infos[info.get()] = Info{info, connection};
}

void ZuConnectionRegistry::remove(const ZuBoundedConnection *connection, std::int64_t held)
{
    m_held -= held;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_connections.erase(connection->id()) == 0)
        return;
    for (auto entry = m_infos.begin(); entry != m_infos.end();) {
        if (entry->second.connection.get() == connection)
            entry = m_infos.erase(entry);
        else
            ++entry;
    }
    const auto address = m_addresses.find(connection->address());
    if (address != m_addresses.end()) {
        --address->second.open;
        if (connection->cutting())
            --address->second.cutting;
        if (address->second.open <= 0)
            m_addresses.erase(address);
    }
    --m_open;
    if (connection->cutting())
        --m_cutting;
}

ZuBoundedConnectionPtr ZuConnectionRegistry::find(const Ice::ConnectionPtr &connection) const
{
    if (!connection)
        return nullptr;
    Ice::ConnectionInfoPtr info;
    try {
        info = connection->getInfo();
    } catch (const Ice::LocalException &) {
        // Closed already.
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_infos.find(info.get());
    return found == m_infos.end() ? nullptr : found->second.connection;
}

bool ZuConnectionRegistry::markCut(const ZuBoundedConnectionPtr &connection)
{
    if (!connection->beginCut())
        return false;
    ++m_cutting;
    ++m_addresses[connection->address()].cutting;
    return true;
}

bool ZuConnectionRegistry::withinBudget(const ZuBoundedConnection *grown)
{
    if (m_held.load() <= m_settings.serverBytes)
        return true;
    Victims victims;
    bool grownIsOne = false;
    std::int64_t budget = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        budget = m_settings.serverBytes;
        // What the connections being cut hold goes with them once Ice has closed them: the others
        // are weighed alone, so that a crowd being cut does not take with it a caller that holds
        // an answer on its way; nor is one that holds little ever cut.
        std::int64_t total = m_held.load();
        std::vector<std::pair<std::int64_t, ZuBoundedConnectionPtr>> holders;
        for (const auto &entry : m_connections) {
            const std::int64_t held = entry.second->held();
            if (entry.second->cutting())
                total -= held;
            else if (held >= LittleBytes)
                holders.emplace_back(held, entry.second);
        }
        if (total <= budget)
            return true;
        std::sort(holders.begin(), holders.end(),
                  [](const auto &a, const auto &b) { return a.first > b.first; });
        const std::int64_t target = budget - budget / 4;
        for (const auto &holder : holders) {
            if (total <= target)
                break;
            if (!markCut(holder.second))
                continue;
            total -= holder.first;
            victims.emplace_back(holder.second, "the connections to this server held more than " + MiB(budget)
                                                    + " in all, and it held " + MiB(holder.first)
                                                    + ", among the most");
            grownIsOne = grownIsOne || holder.second.get() == grown;
        }
    }
    Victims others;
    for (const auto &victim : victims) {
        if (victim.first.get() == grown)
            report(*grown, victim.second);
        else
            others.push_back(victim);
    }
    cut(others);
    return !grownIsOne;
}

void ZuConnectionRegistry::cut(const Victims &victims)
{
    if (victims.empty())
        return;
    {
        std::lock_guard<std::mutex> cutting(m_cutMutex);
        std::vector<std::unique_lock<std::mutex>> open;
        std::vector<ZuOwnSockets::Ends> ends;
        for (const auto &victim : victims) {
            std::unique_lock<std::mutex> held = victim.first->holdOpen();
            if (!held.owns_lock())
                continue;
            open.push_back(std::move(held));
            ends.push_back(victim.first->ends());
        }
        ZuOwnSockets::cut(ends);
    }
    for (const auto &victim : victims) {
        if (!victim.second.empty())
            report(*victim.first, victim.second);
    }
}

void ZuConnectionRegistry::report(const ZuBoundedConnection &connection, const std::string &why) const
{
    Ice::LoggerPtr logger;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        logger = m_logger;
    }
    if (!logger)
        logger = Ice::getProcessLogger();
    try {
        logger->warning("closed the connection from " + connection.peer() + " to " + connection.adapterName() + ": "
                        + why);
    } catch (const Ice::LocalException &) {
        // The communicator is going: nobody reads its log any more.
    }
}

void ZuConnectionRegistry::reportCaps(const ZuBoundedConnection &connection, const std::string &why)
{
    int leftOut = 0;
    {
        std::lock_guard<std::mutex> lock(m_capsLogMutex);
        const IceUtil::Time now = IceUtil::Time::now(IceUtil::Time::Monotonic);
        if (m_capsLogged != IceUtil::Time() && now - m_capsLogged < IceUtil::Time::seconds(1)) {
            ++m_capsLeftOut;
            return;
        }
        m_capsLogged = now;
        leftOut = m_capsLeftOut;
        m_capsLeftOut = 0;
    }
    report(connection, why + (leftOut > 0 ? " (and " + std::to_string(leftOut) + " more closed since)" : ""));
}

void ZuConnectionRegistry::sweepUntilStopped()
{
    std::unique_lock<std::mutex> lock(m_sweepMutex);
    while (!m_stopping) {
        m_wake.wait_for(lock, std::chrono::milliseconds(SweepMs), [this] { return m_stopping || m_nudged; });
        if (m_stopping)
            break;
        m_nudged = false;
        m_swept = IceUtil::Time::now(IceUtil::Time::Monotonic).toMilliSeconds();
        lock.unlock();
        sweep();
        lock.lock();
    }
}

void ZuConnectionRegistry::messageBegun()
{
    if (IceUtil::Time::now(IceUtil::Time::Monotonic).toMilliSeconds() - m_swept.load() < NudgeMs)
        return;
    {
        std::lock_guard<std::mutex> lock(m_sweepMutex);
        m_nudged = true;
    }
    m_wake.notify_one();
}

void ZuConnectionRegistry::sweep()
{
    std::vector<ZuBoundedConnectionPtr> connections;
    int idleSeconds = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        idleSeconds = m_settings.idleSeconds;
        for (const auto &entry : m_connections)
            connections.push_back(entry.second);
    }
    const IceUtil::Time now = IceUtil::Time::now(IceUtil::Time::Monotonic);
    // What Ice has read of the messages that stopped half-way, and not reported.
    std::vector<ZuBoundedConnectionPtr> suspects;
    std::vector<ZuOwnSockets::Ends> ends;
    for (const ZuBoundedConnectionPtr &connection : connections) {
        if (connection->mayHoldUnseen(now)) {
            suspects.push_back(connection);
            ends.push_back(connection->ends());
        }
    }
    if (!suspects.empty()) {
        const std::vector<std::int64_t> read = ZuOwnSockets::readByOwner(ends);
        for (std::size_t s = 0; s < suspects.size(); ++s)
            suspects[s]->setReadByOwner(read[s]);
        withinBudget(nullptr);
    }
    Victims victims;
    for (const ZuBoundedConnectionPtr &connection : connections) {
        const ZuBoundedConnection::Verdict verdict = connection->verdict(now, idleSeconds);
        if (verdict == ZuBoundedConnection::Verdict::Keep)
            continue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_connections.count(connection->id()) || !markCut(connection))
                continue;
        }
        // A connection that lived its time, or stayed silent, goes as Ice's idle close would let
        // it go: without a line.
        victims.emplace_back(connection, verdict == ZuBoundedConnection::Verdict::MessageStuck
                                             ? "its message was still arriving after " + std::to_string(idleSeconds)
                                                   + " s"
                                             : std::string());
    }
    cut(victims);
}

} // namespace zuicebounds
