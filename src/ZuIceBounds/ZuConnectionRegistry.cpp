#include "ZuConnectionRegistry.h"

#include "ZuBoundsSweeper.h"
#include "ZuConnectionCaps.h"
#include "ZuPeerAddress.h"

#include <Ice/Ice.h>
#include <IceSSL/ConnectionInfo.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <unordered_set>

namespace zuicebounds {

namespace {

IceUtil::Time Now()
{
    return IceUtil::Time::now(IceUtil::Time::Monotonic);
}

std::string MiB(std::int64_t bytes)
{
    return std::to_string((bytes + (1 << 19)) >> 20) + " MiB";
}

const Ice::IPConnectionInfo *IpOf(const Ice::ConnectionInfoPtr &info)
{
    for (Ice::ConnectionInfoPtr layer = info; layer; layer = layer->underlying) {
        if (const Ice::IPConnectionInfo *ip = dynamic_cast<const Ice::IPConnectionInfo *>(layer.get()))
            return ip;
    }
    return nullptr;
}

bool IsDatagram(const Ice::ConnectionInfoPtr &info)
{
    for (Ice::ConnectionInfoPtr layer = info; layer; layer = layer->underlying) {
        if (Ice::UDPConnectionInfoPtr::dynamicCast(layer))
            return true;
    }
    return false;
}

bool IsTls(const Ice::ConnectionInfoPtr &info)
{
    for (Ice::ConnectionInfoPtr layer = info; layer; layer = layer->underlying) {
        if (IceSSL::ConnectionInfoPtr::dynamicCast(layer))
            return true;
    }
    return false;
}

ZuOwnSockets::Ends EndsOf(const Ice::IPConnectionInfo &ip)
{
    ZuOwnSockets::Ends ends;
    ends.local.assign(ip.localAddress, ip.localPort);
    ends.remote.assign(ip.remoteAddress, ip.remotePort);
    return ends;
}

// Answer bytes a peer took over the last two seconds or so from which a connection between its
// calls is taken for one at work (a transfer between two of its reads), whose place a newcomer
// takes only when no other's is there: a connection that pings or calls now and then takes a few
// hundred bytes a second, the engine's transfers megabytes.
const std::int64_t AtWorkBytes = std::int64_t(64) << 10;

} // namespace

std::size_t ZuConnectionRegistry::EndsHash::operator()(const ZuOwnSockets::Ends &ends) const
{
    std::size_t hash = 1469598103934665603ULL;
    for (const ZuOwnSockets::Point *point : {&ends.local, &ends.remote}) {
        for (unsigned char byte : point->address)
            hash = (hash ^ byte) * 1099511628211ULL;
        hash = (hash ^ std::size_t(point->port)) * 1099511628211ULL;
    }
    return hash;
}

ZuConnectionRegistry::ZuConnectionRegistry(const ZuBoundsSettings &settings)
    : m_settings(settings)
{
    m_settings.idleSeconds = std::max(1, m_settings.idleSeconds);
    m_settings.heldBytes = std::max<std::int64_t>(1, m_settings.heldBytes);
    m_settings.messageBytes = std::max<std::int64_t>(1, std::min(m_settings.messageBytes, m_settings.heldBytes));
    const int left = ZuConnectionCaps::descriptorsLeft();
    if (m_settings.connections <= 0)
        m_settings.connections = ZuConnectionCaps::total(left, m_settings.dispatchThreads);
    m_cuttingAtOnce = ZuConnectionCaps::cuttingAtOnce(left);
    m_settings.connectionsPerAddress = ZuConnectionCaps::perAddress(
        m_settings.connections, m_settings.connectionsPerAddress > 0 ? m_settings.connectionsPerAddress
                                                                     : ZuBoundsSettings::DefaultConnectionsPerAddress);
    const int limit = ZuConnectionCaps::descriptorLimit();
    m_pause = std::make_unique<ZuAcceptPause>(
        limit, m_settings.acceptQueue > 0 ? m_settings.acceptQueue : ZuConnectionCaps::acceptQueue(limit),
        m_settings.dispatchThreads);
    m_sweeper = std::make_unique<ZuBoundsSweeper>([this] { runCutter(); }, [this] { sweep(); },
                                                  [this] { return m_pause->check(); });
}

ZuConnectionRegistry::~ZuConnectionRegistry()
{
    m_sweeper.reset();
}

void ZuConnectionRegistry::narrowTo(const std::string &adapterName, int lifetimeSeconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.adapterName = adapterName;
    m_settings.lifetimeSeconds = adapterName.empty() ? 0 : std::max(0, lifetimeSeconds);
}

void ZuConnectionRegistry::setLogger(const Ice::LoggerPtr &logger)
{
    // Lines about cuts are bounded here already: they go to the server's own logger, and the sweep
    // writes what the bounded one left out.
    const ZuBoundedLoggerPtr bounded = ZuBoundedLoggerPtr::dynamicCast(logger);
    m_log.setLogger(bounded ? bounded->inner() : logger);
    m_pause->setLogger(bounded ? bounded->inner() : logger);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_boundedLog = bounded;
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

bool ZuConnectionRegistry::makeRoomLocked(const std::string &address, std::int64_t fixedBytes, Victims *victims,
                                          std::string *why)
{
    // An address is known while it has a connection open: one refused leaves nothing behind.
    const auto known = m_addresses.find(address);
    const Address from = known == m_addresses.end() ? Address() : known->second;
    if (from.open - from.cutting >= m_settings.connectionsPerAddress) {
        *why = "its address keeps " + std::to_string(m_settings.connectionsPerAddress) + " connections open already";
        return false;
    }
    if (m_open - m_cutting < m_settings.connections && m_tableBytes + fixedBytes <= m_settings.tableBytes)
        return true;
    const std::string full = "the server keeps " + std::to_string(m_settings.connections)
                             + " connections open at most, " + MiB(m_settings.tableBytes) + " of them";
    const IceUtil::Time now = Now();
    const bool churning = churningLocked(m_placeChurn, address, now);
    // The room for connections on their way out, shared so that a crowd opening connections
    // again as soon as they are closed never fills it for the others: a newcomer from an address
    // none of whose connections is in the table, none served lately, and whose connections gave
    // their places or were refused lately, takes a quarter of it; others all of it (a client's
    // first connections, opened together, its next ones, and those of a client served a moment
    // ago that was refused once). Such a crowd keeps its addresses marked, refused as it is.
    const bool crowding = from.open - from.cutting <= 0 && !churningLocked(m_servedLately, address, now)
                          && (churning || churningLocked(m_refusedChurn, address, now));
    const int cuttingRoom = crowding ? std::max(1, m_cuttingAtOnce / 4) : m_cuttingAtOnce;
    if (m_cutting >= cuttingRoom) {
        churnedLocked(m_refusedChurn, address, now);
        *why = full + ", and " + std::to_string(m_cutting) + " are on their way out";
        return false;
    }
    // The place of the connection on which nothing moved for longest, of those between their
    // calls: never served (a newcomer, or one whose message stands still), or served with nothing
    // held, under way or running (it pings, or calls now and then); those that took less than
    // AtWorkBytes of answers lately before those at work. A connection in the middle of a call,
    // or whose answers or read-ahead are outstanding, never gives its place, nor does one busy
    // this moment. A crowd that keeps calling keeps its connections between calls, and moving
    // less lately than a client at work, whose newest connection has just moved.
    //
    // A connection never served from an address one of whose connections is served now comes
    // after the others too, with those at work: a client being served opens its next connections
    // from the same address, and while strangers come and go by the thousand a second, the newest
    // of them would otherwise be the one on which nothing moved for longest before its first
    // request is read.
    //
    // A newcomer from an address whose connections gave their places within ChurnMs or so takes
    // the place of a connection from such an address only: a crowd that opens its connections
    // again as fast as they give their places displaces its own, never a client whose
    // connections kept theirs (its newest ones, still to send their first message, among them).
    std::unordered_set<std::string> servedAddresses;
    for (const auto &entry : m_slots) {
        if (entry.second.inTable && !entry.second.cut && entry.second.connection->served())
            servedAddresses.insert(entry.second.connection->address());
    }
    ZuBoundedConnectionPtr victim;
    IceUtil::Time victimSince;
    bool victimAtWork = false;
    for (const auto &entry : m_slots) {
        const Slot &slot = entry.second;
        if (!slot.inTable || slot.cut)
            continue;
        const ZuBoundedConnectionPtr &connection = slot.connection;
        ZuBoundedConnection::Place place;
        if (!connection->tryPlace(now, &place))
            continue;
        const bool served = connection->served();
        if ((served && !place.betweenCalls)
            || (churning && !churningLocked(m_placeChurn, connection->address(), now)))
            continue;
        const bool atWork = served ? place.recentlyTaken >= AtWorkBytes
                                   : servedAddresses.count(connection->address()) > 0;
        if (!victim || (atWork != victimAtWork ? !atWork : place.lastActivity < victimSince)) {
            victim = connection;
            victimSince = place.lastActivity;
            victimAtWork = atWork;
        }
    }
    if (!victim || !victim->markCutting(false)) {
        *why = full + (churning ? ", and its address's connections gave their places to others a moment ago"
                                : ", and every one of them is in the middle of a call");
        return false;
    }
    countCutLocked(victim->id());
    churnedLocked(m_placeChurn, victim->address(), now);
    victims->emplace_back(victim, full + ": a newcomer took its place, as nothing had moved on it for "
                                      + std::to_string((now - victimSince).toMilliSeconds()) + " ms"
                                      + (victim->served() ? ", between its calls" : ", never served"));
    return true;
}

ZuBoundedConnectionPtr ZuConnectionRegistry::addLocked(const ZuOwnSockets::Ends &ends, const std::string &peer,
                                                      const std::string &address, bool tls, bool datagram,
                                                      int descriptor)
{
    ZuBoundedConnection::Limits limits;
    limits.heldBytes = m_settings.heldBytes;
    limits.messageBytes = m_settings.messageBytes;
    limits.coveredBytes = ZuBoundsSettings::CoveredMessageBytes;
    limits.roomWaitMs = m_settings.roomWaitMs;
    const std::int64_t fixedBytes = tls ? ZuBoundsSettings::TlsConnectionBytes : ZuBoundsSettings::TcpConnectionBytes;
    const ZuBoundedConnectionPtr connection =
        new ZuBoundedConnection(weak_from_this(), m_nextId++, ends, peer, address, tls, datagram, fixedBytes, limits);
    connection->setDescriptor(descriptor);
    const IceUtil::Time now = Now();
    if (churningLocked(m_servedChurn, address, now))
        connection->setSuspect();
    if (churningLocked(m_tricklerChurn, address, now))
        connection->setMessagesUnproven();
    Slot &slot = m_slots[connection->id()];
    slot.connection = connection;
    ++m_addresses[address].open;
    ++m_open;
    m_tableBytes += fixedBytes;
    return connection;
}

ZuBoundedConnectionPtr ZuConnectionRegistry::accepted(const Ice::ConnectionInfoPtr &info)
{
    const Ice::IPConnectionInfo *ip = IpOf(info);
    if (ip)
        acceptedOn(ip->localPort);
    const ZuOwnSockets::Ends ends = ip ? EndsOf(*ip) : ZuOwnSockets::Ends();
    const std::string peer = ip ? ip->remoteAddress + ":" + std::to_string(ip->remotePort) : std::string("?");
    const std::string address = ZuPeerAddress::keyOf(ip ? ip->remoteAddress : std::string());
    const bool tls = IsTls(info);
    Victims victims;
    std::string refused;
    ZuBoundedConnectionPtr connection;
    int lifetime = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::int64_t fixedBytes =
            tls ? ZuBoundsSettings::TlsConnectionBytes : ZuBoundsSettings::TcpConnectionBytes;
        if (makeRoomLocked(address, fixedBytes, &victims, &refused)) {
            connection = addLocked(ends, peer, address, tls, IsDatagram(info), -1);
            m_infos[info.get()] = Info{info, connection};
        }
        lifetime = m_settings.lifetimeSeconds;
    }
    cut(victims, ZuCutLog::Reason::Caps);
    if (!connection) {
        m_log.report(ZuCutLog::Reason::Caps, peer, address, info->adapterName, refused);
        return nullptr;
    }
    connection->observed(info->adapterName, lifetime);
    return connection;
}

std::uint64_t ZuConnectionRegistry::handshakeBegun(int descriptor)
{
    acceptedOn(ZuOwnSockets::localPort(descriptor));
    ZuOwnSockets::Ends ends;
    sockaddr_storage remote{};
    socklen_t length = sizeof remote;
    if (!ZuOwnSockets::endsOf(descriptor, &ends)
        || ::getpeername(descriptor, reinterpret_cast<sockaddr *>(&remote), &length) != 0)
        return 0;
    const std::string address = ZuPeerAddress::keyOf(reinterpret_cast<const sockaddr *>(&remote));
    char text[64] = {};
    std::string peer = address;
    if (remote.ss_family == AF_INET6 || remote.ss_family == AF_INET) {
        // The peer as Ice writes it: "address:port".
        const bool v6 = remote.ss_family == AF_INET6;
        const void *where = v6 ? static_cast<const void *>(&reinterpret_cast<const sockaddr_in6 &>(remote).sin6_addr)
                               : static_cast<const void *>(&reinterpret_cast<const sockaddr_in &>(remote).sin_addr);
        if (inet_ntop(remote.ss_family, where, text, sizeof text))
            peer = std::string(text) + ":" + std::to_string(ends.remote.port);
    }
    Victims victims;
    std::string refused;
    ZuBoundedConnectionPtr connection;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (makeRoomLocked(address, ZuBoundsSettings::TlsConnectionBytes, &victims, &refused)) {
            connection = addLocked(ends, peer, address, true, false, descriptor);
            m_handshakes[ends] = connection->id();
        }
    }
    cut(victims, ZuCutLog::Reason::Caps);
    if (!connection) {
        // This thread is in the handshake of that very socket: it is the one to shut down.
        ::shutdown(descriptor, SHUT_RDWR);
        m_log.report(ZuCutLog::Reason::Caps, peer, address, "port " + std::to_string(ends.local.port), refused);
        return 0;
    }
    return connection->id();
}

void ZuConnectionRegistry::acceptedOn(int localPort)
{
    if (m_pause->accepted(localPort))
        m_sweeper->wake();
}

ZuBoundedConnectionPtr ZuConnectionRegistry::inSlot(std::uint64_t id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto slot = m_slots.find(id);
    return slot == m_slots.end() ? nullptr : slot->second.connection;
}

void ZuConnectionRegistry::handshakeMoved(std::uint64_t id, bool done)
{
    const ZuBoundedConnectionPtr connection = inSlot(id);
    if (!connection)
        return;
    connection->handshakeMoved(done);
}

void ZuConnectionRegistry::handshakeGone(std::uint64_t id)
{
    const ZuBoundedConnectionPtr connection = inSlot(id);
    if (!connection)
        return;
    // One Ice showed goes when Ice is done with it.
    if (!connection->isObserved())
        remove(*connection);
}

ZuBoundedConnectionPtr ZuConnectionRegistry::handshakeEnded(const Ice::ConnectionInfoPtr &info, bool *refused)
{
    *refused = false;
    const Ice::IPConnectionInfo *ip = IpOf(info);
    ZuBoundedConnectionPtr connection;
    int lifetime = 0;
    bool bounded = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bounded = info->incoming && (m_settings.adapterName.empty() || info->adapterName == m_settings.adapterName);
        lifetime = m_settings.lifetimeSeconds;
        if (ip) {
            const auto handshake = m_handshakes.find(EndsOf(*ip));
            if (handshake != m_handshakes.end()) {
                const auto slot = m_slots.find(handshake->second);
                m_handshakes.erase(handshake);
                if (slot != m_slots.end())
                    connection = slot->second.connection;
            }
        }
        if (connection && bounded)
            m_infos[info.get()] = Info{info, connection};
    }
    if (!connection)
        return bounded ? accepted(info) : nullptr;
    if (!bounded) {
        // An adapter left alone (a router's own, which only the router's certificate reaches).
        remove(*connection);
        return nullptr;
    }
    if (connection->cutting()) {
        *refused = true;
        return nullptr;
    }
    connection->observed(info->adapterName, lifetime);
    return connection;
}

void ZuConnectionRegistry::rekey(const Ice::ConnectionInfoPtr &info, const ZuBoundedConnectionPtr &connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_slots.count(connection->id()))
        m_infos[info.get()] = Info{info, connection};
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

void ZuConnectionRegistry::passedItsBound(const ZuBoundedConnection &connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    churnedLocked(m_servedChurn, connection.address(), Now());
}

void ZuConnectionRegistry::churnedLocked(ChurnMap &churns, const std::string &address, const IceUtil::Time &now)
{
    Churn &churn = churns[address];
    const IceUtil::Time window = IceUtil::Time::milliSeconds(ChurnMs);
    if (now - churn.since >= window + window) {
        churn.before = 0;
        churn.now = 0;
        churn.since = now;
    } else if (now - churn.since >= window) {
        churn.before = churn.now;
        churn.now = 0;
        churn.since = now;
    }
    ++churn.now;
}

bool ZuConnectionRegistry::churningLocked(const ChurnMap &churns, const std::string &address,
                                          const IceUtil::Time &now)
{
    const auto churn = churns.find(address);
    if (churn == churns.end())
        return false;
    const IceUtil::Time window = IceUtil::Time::milliSeconds(ChurnMs);
    const int recent = now - churn->second.since >= window + window ? 0
                       : now - churn->second.since >= window      ? churn->second.now
                                                                  : churn->second.now + churn->second.before;
    return recent >= ChurnCuts;
}

void ZuConnectionRegistry::countCutLocked(std::uint64_t id)
{
    const auto found = m_slots.find(id);
    if (found == m_slots.end())
        return;
    Slot &slot = found->second;
    if (!slot.inTable || slot.cut)
        return;
    slot.cut = true;
    ++m_cutting;
    ++m_addresses[slot.connection->address()].cutting;
    m_tableBytes -= slot.connection->fixedBytes();
}

void ZuConnectionRegistry::leaveTableLocked(Slot &slot)
{
    if (!slot.inTable)
        return;
    slot.inTable = false;
    const auto address = m_addresses.find(slot.connection->address());
    if (address != m_addresses.end()) {
        --address->second.open;
        if (slot.cut)
            --address->second.cutting;
        if (address->second.open <= 0)
            m_addresses.erase(address);
    }
    --m_open;
    if (slot.cut)
        --m_cutting;
    else
        m_tableBytes -= slot.connection->fixedBytes();
}

void ZuConnectionRegistry::leaveTable(const ZuBoundedConnection &connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_slots.find(connection.id());
    if (found != m_slots.end())
        leaveTableLocked(found->second);
}

void ZuConnectionRegistry::remove(const ZuBoundedConnection &connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_slots.find(connection.id());
    if (found == m_slots.end())
        return;
    leaveTableLocked(found->second);
    m_slots.erase(found);
    m_handshakes.erase(connection.ends());
    for (auto entry = m_infos.begin(); entry != m_infos.end();) {
        if (entry->second.connection.get() == &connection)
            entry = m_infos.erase(entry);
        else
            ++entry;
    }
}

void ZuConnectionRegistry::account(ZuBoundedConnection::Pool pool, std::int64_t delta)
{
    switch (pool) {
    case ZuBoundedConnection::Pool::Stranger:
        m_strangers += delta;
        break;
    case ZuBoundedConnection::Pool::Served:
        m_served += delta;
        break;
    case ZuBoundedConnection::Pool::ReleasedStranger:
        m_releasedStrangers += delta;
        break;
    case ZuBoundedConnection::Pool::ReleasedServed:
        m_releasedServed += delta;
        break;
    }
    if (delta >= 0)
        return;
    // Counted before the waiters are looked at, as a waiter counts itself before it looks at the
    // count: either it sees this shrink, or this sees it and wakes it.
    ++m_shrinks;
    if (m_roomWaiters.load() > 0) {
        { const std::lock_guard<std::mutex> lock(m_roomMutex); }
        m_roomFreed.notify_all();
    }
}

bool ZuConnectionRegistry::joinRoomWaiters()
{
    const std::lock_guard<std::mutex> lock(m_roomMutex);
    if (m_roomWaiters.load() >= m_settings.dispatchThreads - 1)
        return false;
    ++m_roomWaiters;
    return true;
}

void ZuConnectionRegistry::leaveRoomWaiters()
{
    --m_roomWaiters;
}

bool ZuConnectionRegistry::waitForRoom(std::uint64_t seen, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_roomMutex);
    return m_roomFreed.wait_until(lock, deadline, [&] { return m_shrinks.load() != seen; });
}

bool ZuConnectionRegistry::fits(bool stranger, std::int64_t strangers, std::int64_t served, std::int64_t amount,
                               std::int64_t overdraft, std::int64_t headroom) const
{
    // The served leave the strangers strangerRoomBytes at least, overdraft and all.
    if (stranger)
        return strangers + amount <= m_settings.strangerBytes
               && strangers + served + amount <= m_settings.serverBytes + m_settings.overdraftBytes;
    // The served leave room for the strangers' first messages, whatever they hold.
    return served + amount + std::max(strangers, m_settings.strangerRoomBytes) + headroom
           <= m_settings.serverBytes + overdraft;
}

std::int64_t ZuConnectionRegistry::overdraftFor(bool working, ZuBoundedConnection::Charge charge) const
{
    // A served connection at work may pass the budget by the overdraft while those cut for room
    // go: its messages by half of it, so that the other half is there for answers. Peers sending
    // large messages as fast as they may, and taking their few answers, are at work too: they held
    // the budget and all the overdraft with their messages, and an honest caller's answer of a few
    // bytes found no room, nor a thread left to wait for some.
    if (!working)
        return 0;
    return charge == ZuBoundedConnection::Charge::Message ? m_settings.overdraftBytes / 2 : m_settings.overdraftBytes;
}

bool ZuConnectionRegistry::countIfFits(bool stranger, std::int64_t amount, std::int64_t overdraft,
                                       std::int64_t headroom)
{
    std::lock_guard<std::mutex> lock(m_budgetMutex);
    if (!fits(stranger, m_strangers.load(), m_served.load(), amount, overdraft, headroom))
        return false;
    (stranger ? m_strangers : m_served) += amount;
    return true;
}

bool ZuConnectionRegistry::admit(ZuBoundedConnection &charger, std::int64_t amount,
                                 const ZuBoundedConnection::Standing &chargerStanding,
                                 ZuBoundedConnection::Charge charge, bool *wayOutFull)
{
    const bool stranger = !charger.served();
    const bool chargerWorking = !stranger && chargerStanding.working();
    // The served not at work leave room for those at work.
    const std::int64_t headroom = stranger || chargerWorking ? 0 : m_settings.workRoomBytes;
    if (countIfFits(stranger, amount, 0, headroom))
        return true;

    Victims victims;
    bool admitted = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const IceUtil::Time now = Now();
        struct Candidate
        {
            // 0: a stranger, 1: served and not working, 2: served, working, and holding more.
            int kind;
            double lettingGo;
            std::int64_t held;
            // Whether it holds answers (else only what it sends).
            bool answers;
            ZuBoundedConnectionPtr connection;
        };
        std::vector<Candidate> candidates;
        for (const auto &entry : m_slots) {
            const ZuBoundedConnectionPtr &connection = entry.second.connection;
            const std::int64_t held = connection->held();
            if (connection.get() == &charger || held <= 0 || connection->cutting())
                continue;
            ZuBoundedConnection::Standing standing;
            // One that is busy this moment is letting go of something; one that Ice closes cannot
            // be cut, and goes once Ice is done with it: counted as going, it took the way out's
            // room from those that could go, and nobody went.
            if (!connection->tryStanding(now, &standing) || standing.closing)
                continue;
            // Strangers whose messages stood still StallMs make room for the served at work, and
            // strangers for strangers whose messages stood still less long; the served not at
            // work make room for the served at work only, never for a stranger, which has been
            // served nothing (a reader on a busy machine may take nothing for a while); the
            // served at work for the answers of others at work that hold a message's worth less
            // than they do, never for a message on its way in (a peer served once can send
            // headers as often as it likes, and trickle their messages). A served connection not
            // at work makes room for nobody: it loses its own.
            int kind = -1;
            if (!connection->served()) {
                if (stranger ? standing.lettingGo > chargerStanding.lettingGo
                             : chargerWorking && standing.lettingGo * 1000 >= ZuBoundedConnection::StallMs)
                    kind = 0;
            } else if (!standing.working()) {
                // A message of a served connection not at work makes room among served
                // connections whose messages are slower still and that owe no answers, as a
                // stranger does among strangers: a peer's upload behind an address whose
                // tricklers were cut takes the place of a trickled message.
                if (chargerWorking
                    || (!stranger && charge == ZuBoundedConnection::Charge::Message && !chargerStanding.suspect
                        && !standing.answers && standing.lettingGo > chargerStanding.lettingGo))
                    kind = 1;
            } else if (chargerWorking && charge == ZuBoundedConnection::Charge::Answer
                       && held > charger.held() + amount + m_settings.messageBytes) {
                kind = 2;
            }
            if (kind >= 0)
                candidates.push_back(Candidate{kind, standing.lettingGo, held, standing.answers, connection});
        }
        // Those of the charger's own kind first (they make the room it is short of), then those
        // not at work, those that take longest to let go of what they hold first, then those at
        // work that hold most.
        std::sort(candidates.begin(), candidates.end(), [stranger](const Candidate &a, const Candidate &b) {
            const int aRank = a.kind == 0 ? (stranger ? -1 : 0) : a.kind;
            const int bRank = b.kind == 0 ? (stranger ? -1 : 0) : b.kind;
            if (aRank != bRank)
                return aRank < bRank;
            if (a.kind == 2)
                return a.held > b.held;
            return a.lettingGo != b.lettingGo ? a.lettingGo > b.lettingGo : a.held > b.held;
        });
        // What of the strangers may be on its way out when a stranger goes for another stranger's
        // sake.
        const std::int64_t strangersOnTheirWay =
            churningLocked(m_strangerChurn, charger.address(), now) ? m_settings.cuttingBytes / 4
                                                                    : m_settings.cuttingBytes / 2;
        // Who goes: of them in that order, those that make the room together, and no more. One
        // whose going makes no room (the charge does not fit all the same, or the others make the
        // room without it) stays: it would cost its peer the connection and free nothing that
        // matters (a client's connection holding a few answers, while those holding more cannot
        // go yet). The counts move meanwhile: they are taken as they stand.
        std::int64_t strangers = 0;
        std::int64_t served = 0;
        {
            std::lock_guard<std::mutex> budget(m_budgetMutex);
            strangers = m_strangers.load();
            served = m_served.load();
        }
        const auto fitsAfter = [&](std::int64_t lessStrangers, std::int64_t lessServed) {
            return fits(stranger, strangers - lessStrangers, served - lessServed, amount, 0, headroom);
        };
        // A served connection at work may pass the budget by its share of the overdraft while
        // those cut for room go (below): where the way out leaves room for fewer than would bring
        // the counts under the budget, those it does leave room for go, so that the charge fits
        // with that share. Else nobody went, and a block of an honest upload that two tricklers
        // had to go for was refused while the way out had room for one (those at work that took
        // the overdraft before, then slowed down, kept it).
        const std::int64_t overdraft = overdraftFor(chargerWorking, charge);
        const auto fitsOverdrawnAfter = [&](std::int64_t lessStrangers, std::int64_t lessServed) {
            return overdraft > 0
                   && fits(stranger, strangers - lessStrangers, served - lessServed, amount, overdraft, 0);
        };
        // A served connection at work makes the work's room again while it is at it: those not at
        // work that filled it (they were taken for readers at first) go, so that the next charges
        // of those at work find room without cutting anyone (as much again beside this one, and the
        // work's room).
        const auto roomMadeAfter = [&](std::int64_t lessStrangers, std::int64_t lessServed) {
            return !chargerWorking
                   || fits(false, strangers - lessStrangers, served - lessServed + amount, amount, 0,
                           m_settings.workRoomBytes);
        };
        std::vector<const Candidate *> going;
        std::int64_t freedStrangers = 0;
        std::int64_t freedServed = 0;
        // How many of those going make room for the charge, once they do; how many let it fit with
        // its share of the overdraft, once they do (none when it fits so as things stand).
        bool admits = fitsAfter(0, 0);
        std::size_t admitting = 0;
        bool overdrawing = !admits && fitsOverdrawnAfter(0, 0);
        std::size_t overdrawn = 0;
        bool roomMade = admits && roomMadeAfter(0, 0);
        std::int64_t strangersOnItsWay = m_releasedStrangers.load();
        std::int64_t servedOnItsWay = m_releasedServed.load();
        bool passedOver = false;
        for (const Candidate &candidate : candidates) {
            if (roomMade)
                break;
            // One that would take more than may be on its way out is passed over.
            const bool itsStranger = candidate.kind == 0;
            std::int64_t &onItsWay = itsStranger ? strangersOnItsWay : servedOnItsWay;
            const std::int64_t allowed = itsStranger && stranger ? strangersOnTheirWay : m_settings.cuttingBytes / 2;
            if (onItsWay + candidate.held > allowed) {
                passedOver = true;
                continue;
            }
            onItsWay += candidate.held;
            (itsStranger ? freedStrangers : freedServed) += candidate.held;
            going.push_back(&candidate);
            if (!admits && fitsAfter(freedStrangers, freedServed)) {
                admits = true;
                admitting = going.size();
            }
            if (!admits && !overdrawing && fitsOverdrawnAfter(freedStrangers, freedServed)) {
                overdrawing = true;
                overdrawn = going.size();
            }
            roomMade = admits && roomMadeAfter(freedStrangers, freedServed);
        }
        if (!roomMade) {
            going.resize(admits ? admitting : overdrawing ? overdrawn : 0);
            freedStrangers = 0;
            freedServed = 0;
            for (const Candidate *candidate : going)
                (candidate->kind == 0 ? freedStrangers : freedServed) += candidate->held;
        }
        // Those the others make the room without stay, the smallest first.
        std::vector<const Candidate *> smallestFirst = going;
        std::stable_sort(smallestFirst.begin(), smallestFirst.end(),
                         [](const Candidate *a, const Candidate *b) { return a->held < b->held; });
        for (const Candidate *candidate : smallestFirst) {
            const bool itsStranger = candidate->kind == 0;
            const std::int64_t lessStrangers = freedStrangers - (itsStranger ? candidate->held : 0);
            const std::int64_t lessServed = freedServed - (itsStranger ? 0 : candidate->held);
            if (!(admits ? fitsAfter(lessStrangers, lessServed) : fitsOverdrawnAfter(lessStrangers, lessServed))
                || (roomMade && !roomMadeAfter(lessStrangers, lessServed)))
                continue;
            freedStrangers = lessStrangers;
            freedServed = lessServed;
            going.erase(std::find(going.begin(), going.end(), candidate));
        }
        for (const Candidate *goes : going) {
            const Candidate &candidate = *goes;
            const bool itsStranger = candidate.kind == 0;
            if (!candidate.connection->markCutting(true))
                continue;
            countCutLocked(candidate.connection->id());
            // A served connection that goes holding answers marks its address: its peer's next
            // connections are taken as not working at first (a crowd that asks and does not read
            // looks like readers while its sockets take the first answers). One that goes slow to
            // let go of a message it sends marks its address's next connections' messages only:
            // they count as slow until one has arrived whole (a peer served once that trickles a
            // large message looks at work on each new connection until its pace shows, and opened
            // again as fast as they go, such connections would keep the room of those at work),
            // while the answers of others behind that address are taken as they come. Only one that
            // holds a message's worth marks its address (a reader on a busy machine that took
            // nothing for a while holds a few answers), and one at work, going for holding the most,
            // only when it lets go of them slower than a reader does (ReaderSeconds): a reader at
            // full speed says nothing of its peer's other connections.
            if (itsStranger)
                churnedLocked(m_strangerChurn, candidate.connection->address(), now);
            else if (candidate.answers) {
                if (candidate.held >= m_settings.messageBytes
                    && (candidate.kind == 1 || candidate.lettingGo >= ReaderSeconds))
                    churnedLocked(m_servedChurn, candidate.connection->address(), now);
            } else if (candidate.lettingGo >= ZuBoundedConnection::SlowSeconds) {
                churnedLocked(m_tricklerChurn, candidate.connection->address(), now);
            }
            victims.emplace_back(candidate.connection,
                                 "the connections to this server held " + MiB(m_settings.serverBytes) + ", and it held "
                                     + MiB(candidate.held)
                                     + (itsStranger          ? ", never served, its message standing still"
                                        : candidate.kind == 1 ? " and was the slowest to let go of it"
                                                              : ", the most"));
        }
        admitted = countIfFits(stranger, amount, 0, headroom);
        if (!admitted && overdraft > 0)
            admitted = countIfFits(stranger, amount, overdraft, 0);
        // A message at work whose rest the socket holds already is read whole as soon as Ice reads
        // on, and runs: it may take all the overdraft, the answers' half too. Else a crowd that
        // keeps the way out full (each newcomer of it at work for its first moments, cutting one
        // that came before) and its readers' answers the rest of the overdraft left no room for an
        // honest upload's block, sent at once: its connection was cut with the block. A crowd
        // takes this room only with what it has sent already, a message's worth of bytes each.
        if (!admitted && chargerWorking && charge == ZuBoundedConnection::Charge::Message
            && charger.restInSocketLocked())
            admitted = countIfFits(stranger, amount, m_settings.overdraftBytes, 0);
        if (wayOutFull)
            *wayOutFull = !admitted && passedOver;
    }
    cut(victims, ZuCutLog::Reason::Held);
    return admitted;
}

void ZuConnectionRegistry::cut(const Victims &victims, ZuCutLog::Reason reason)
{
    if (victims.empty())
        return;
    for (const auto &victim : victims) {
        // A served connection that gives its place is between its calls: told so, its peer sends
        // again on another connection a request it sent meanwhile, which the server never took.
        // Cut without a word, such a request would be lost with it.
        m_cutter.add(victim.first, reason == ZuCutLog::Reason::Caps && victim.first->served());
        if (!victim.second.empty())
            m_log.report(reason, victim.first->peer(), victim.first->address(), victim.first->where(), victim.second);
    }
    m_sweeper->wake();
}

void ZuConnectionRegistry::firstServed(const ZuBoundedConnection &connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    churnedLocked(m_servedLately, connection.address(), Now());
}

std::size_t ZuConnectionRegistry::openAddresses() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_addresses.size();
}

void ZuConnectionRegistry::report(ZuCutLog::Reason reason, const ZuBoundedConnection &connection,
                                  const std::string &why)
{
    m_log.report(reason, connection.peer(), connection.address(), connection.where(), why);
}

std::vector<ZuBoundedConnectionPtr> ZuConnectionRegistry::withoutDescriptor() const
{
    std::vector<ZuBoundedConnectionPtr> unknown;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &entry : m_slots) {
        if (entry.second.inTable && entry.second.connection->descriptor() < 0)
            unknown.push_back(entry.second.connection);
    }
    return unknown;
}

void ZuConnectionRegistry::runCutter()
{
    m_cutter.run([this] { return withoutDescriptor(); });
}

void ZuConnectionRegistry::sweep()
{
    std::vector<ZuBoundedConnectionPtr> connections;
    int idleSeconds = 0;
    std::int64_t tableBytes = 0;
    ZuBoundedLoggerPtr boundedLog;
    const IceUtil::Time now = Now();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        boundedLog = m_boundedLog;
        idleSeconds = m_settings.idleSeconds;
        tableBytes = m_tableBytes;
        for (ChurnMap *churns :
             {&m_strangerChurn, &m_servedChurn, &m_tricklerChurn, &m_placeChurn, &m_refusedChurn, &m_servedLately}) {
            for (auto churn = churns->begin(); churn != churns->end();) {
                if (now - churn->second.since >= IceUtil::Time::milliSeconds(2 * ChurnMs))
                    churn = churns->erase(churn);
                else
                    ++churn;
            }
        }
        connections.reserve(m_slots.size());
        for (const auto &entry : m_slots) {
            if (entry.second.inTable && !entry.second.cut)
                connections.push_back(entry.second.connection);
        }
    }
    Victims victims;
    std::vector<Ice::ConnectionPtr> idle;
    for (const ZuBoundedConnectionPtr &connection : connections) {
        const ZuBoundedConnection::Verdict verdict = connection->verdict(now, idleSeconds);
        if (verdict == ZuBoundedConnection::Verdict::Keep)
            continue;
        // One that stayed silent is closed as Ice's idle close did: a close message, after which
        // Ice waits for its peer to close too (ClosingStuck bounds that wait), so that an honest
        // client opens another connection for its next call as it would anyway. One Ice never
        // handed anything of over has no handle: it is cut.
        if (verdict == ZuBoundedConnection::Verdict::Silent) {
            if (Ice::ConnectionPtr handle = connection->handle()) {
                idle.push_back(std::move(handle));
                continue;
            }
        }
        if (!connection->markCutting(false, verdict == ZuBoundedConnection::Verdict::ClosingStuck))
            continue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            countCutLocked(connection->id());
        }
        // A connection that lived its time, or stayed silent, goes as an idle one does: without a
        // line.
        std::string why;
        if (verdict == ZuBoundedConnection::Verdict::MessageStuck)
            why = "its message was still arriving after " + std::to_string(idleSeconds) + " s";
        else if (verdict == ZuBoundedConnection::Verdict::HandshakeStuck)
            why = "its TLS handshake had not ended after " + std::to_string(idleSeconds) + " s";
        else if (verdict == ZuBoundedConnection::Verdict::ClosingStuck)
            why = "its peer held its close up for " + std::to_string(ZuBoundedConnection::ClosingMs / 1000) + " s";
        victims.emplace_back(connection, why);
    }
    cut(victims, ZuCutLog::Reason::Time);
    for (const Ice::ConnectionPtr &handle : idle)
        handle->close(Ice::ConnectionCloseGracefully);
    m_heap.consider(m_strangers.load() + m_served.load() + m_releasedStrangers.load() + m_releasedServed.load()
                        + tableBytes,
                    now);
    m_log.flush();
    if (boundedLog)
        boundedLog->flush();
}

} // namespace zuicebounds
