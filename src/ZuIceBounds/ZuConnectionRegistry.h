#pragma once

#include "ZuAcceptPause.h"
#include "ZuBoundedConnection.h"
#include "ZuBoundedLogger.h"
#include "ZuBoundsSettings.h"
#include "ZuCutLog.h"
#include "ZuHeapReturn.h"
#include "ZuSocketCutter.h"

#include <Ice/Connection.h>
#include <Ice/Logger.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zuicebounds {

class ZuBoundsSweeper;

// The incoming connections of one server, from accept until they are gone, and what holds for
// all of them together.
//
// The table, counted from accept (a TCP connection when Ice first shows it to its observer, which
// Ice does on the thread that accepted it, before it accepts another; a TLS one when its handshake
// begins, which Ice begins there too): one address (ZuPeerAddress: an IPv6 one by its /64) keeps
// at most connectionsPerAddress open, and all together at most connections, costing at most
// tableBytes (ZuBoundsSettings::TcpConnectionBytes and TlsConnectionBytes each). A newcomer past
// its address's cap is refused at once. One past the total takes the place of the connection on
// which nothing moved for longest of those between their calls (never served, or served with
// nothing held, under way or running), those whose peers took little of their answers lately
// and, of those never served, those from an address with no connection served first; never of
// one in the middle of a call or with answers outstanding. A newcomer from an
// address whose connections gave their places within ChurnMs or so takes the place of one from
// such an address only. With no such place it is refused. Connections being cut do not count, but at most cuttingAtOnce of them at
// a time: the rest of the descriptors. A newcomer from an address none of whose connections is
// in the table or was served within ChurnMs or so, and whose connections gave their places or
// were refused within it, finds a quarter of that room only: a crowd opening its connections
// again as soon as they are closed leaves the rest to a client's newcomers, opened together.
//
// The budget, charged when committed (ZuBoundedConnection): all connections together hold at most
// serverBytes, those never served (strangers, until Ice hands over a message of theirs)
// strangerBytes of it, and the served always leave strangerRoomBytes for the strangers' first
// messages. A charge that does not fit makes room by cutting others, in this order:
// - for a stranger: strangers whose messages stood still longer than its own; never a served
//   connection, which has been served what the stranger has not;
// - for a served connection that is working (ZuBoundedConnection::Standing: it lets go of what it
//   holds in less than SlowSeconds, owes no more answers than its peer took, has taken a byte
//   within StallMs and comes from an address whose connections did not go for the budget lately):
//   strangers stalled for StallMs, then served connections not working, those slowest to let go
//   first, then, for answers only, working ones holding a message's worth more than it does (a
//   message on its way in is no work done yet: it never costs one at work its place); it also cuts until
//   workRoomBytes are free again, and may pass the budget by overdraftBytes while those cut go
//   (by half of it for a message, so that the other half is there for answers);
// - a served connection that is not working leaves workRoomBytes for those that are, and makes
//   room for nobody, but for a message it sends: served connections owing no answers whose
//   messages are slower still; without room it loses its own connection.
// What those cut for the budget hold counts as on its way out until Ice is done with them: half
// of cuttingBytes for strangers, half for the served, so that a crowd of strangers being cut never
// keeps the served from room. Strangers cut for a stranger take a quarter only when that one comes
// from an address whose connections went for the budget within ChurnMs or so (a peer opening
// connections again as fast as they go). An address whose served connections went for the budget
// lately holding answers has its new ones taken as not working (a crowd that reads its first
// answers looks like readers at first: one that went holding a message's worth, not at work or
// letting go slower than ReaderSeconds); one whose served connections went slow to let go of a
// message they sent has the messages of its new ones taken as slow, until one has arrived whole
// (ZuBoundedConnection::setMessagesUnproven: a peer served once that trickles a large message and
// comes back at once looks at work on each new connection until its pace shows), while their
// answers are taken as they come. Without room enough the one that asks loses its own connection.
//
// So the server holds at most tableBytes for the connections themselves, serverBytes plus
// overdraftBytes for what they make it hold, cuttingBytes for those on their way out and
// waitingCallBytes for requests waiting for a place to run (ZuDispatchPlaces), besides one answer
// and one request on each dispatch thread, whatever its peers do, and a connection being served
// and taking its answers never goes for one that is not.
//
// Time, judged by the sweep (ZuBoundsSweeper, every SweepMs): a connection whose message has been
// arriving for longer than the idle bound, whose TLS handshake has not ended within it, that has
// lived its lifetime, or that Ice has been closing for ZuBoundedConnection::ClosingMs (its peer
// holds the close up, and with it the server's stop), is cut. One on which nothing moved for the
// idle bound while nothing of it runs, is under way or waits is closed: through Ice, with its
// close message, once Ice has handed something of it over, else cut.
//
// Descriptors: a connection refused or cut holds its descriptor until Ice's threads close it,
// counted or not; while those waiting leave the process short of descriptors, new connections are
// held back (ZuAcceptPause).
//
// Cuts shut a connection's socket down (ZuSocketCutter), off Ice's threads. The server's log gets
// a few lines a second at most about them (ZuCutLog); what a crowd made the server allocate is
// handed back once it is gone (ZuHeapReturn).
class ZuConnectionRegistry : public std::enable_shared_from_this<ZuConnectionRegistry>
{
public:
    explicit ZuConnectionRegistry(const ZuBoundsSettings &settings);
    ~ZuConnectionRegistry();
    ZuConnectionRegistry(const ZuConnectionRegistry &) = delete;
    ZuConnectionRegistry &operator=(const ZuConnectionRegistry &) = delete;

    // Before the communicator is made: only the connections to adapterName are bounded, each
    // living lifetimeSeconds at most (0: no lifetime).
    void narrowTo(const std::string &adapterName, int lifetimeSeconds);
    void setLogger(const Ice::LoggerPtr &logger);
    ZuBoundsSettings settings() const;

    // Whether the connection info describes is an incoming one of a bounded adapter.
    bool bounds(const Ice::ConnectionInfoPtr &info) const;
    // A connection Ice shows for the first time (a TCP one, or a TLS one whose handshake was not
    // seen to begin): counted, or null when it is refused (the caller throws, and Ice closes it).
    ZuBoundedConnectionPtr accepted(const Ice::ConnectionInfoPtr &info);
    // A TLS handshake begins on descriptor, accepted a moment ago: its number, or 0 when it is
    // refused (its socket is shut down).
    std::uint64_t handshakeBegun(int descriptor);
    void handshakeMoved(std::uint64_t id, bool done);
    // OpenSSL lets go of the connection's TLS state: a connection Ice never showed is gone.
    void handshakeGone(std::uint64_t id);
    // Ice shows a TLS connection whose handshake ended: its connection, null when Ice's adapter is
    // not bounded (the caller then leaves it alone). *refused is set when it is being cut.
    ZuBoundedConnectionPtr handshakeEnded(const Ice::ConnectionInfoPtr &info, bool *refused);
    // Ice hands out another information object for a known connection.
    void rekey(const Ice::ConnectionInfoPtr &info, const ZuBoundedConnectionPtr &connection);
    ZuBoundedConnectionPtr find(const Ice::ConnectionPtr &connection) const;
    // The connection's descriptor is closed: it keeps nobody out any more.
    void leaveTable(const ZuBoundedConnection &connection);
    // The connection is gone.
    void remove(const ZuBoundedConnection &connection);

    // Charges amount to the budget for charger, whose mutex the caller holds and which stands as
    // chargerStanding; false when it does not fit. *wayOutFull, when given, tells whether some
    // that would have gone for it were left because those cut before held the way out.
    bool admit(ZuBoundedConnection &charger, std::int64_t amount,
               const ZuBoundedConnection::Standing &chargerStanding, ZuBoundedConnection::Charge charge,
               bool *wayOutFull = nullptr);
    // What a connection holds in pool changed by delta.
    void account(ZuBoundedConnection::Pool pool, std::int64_t delta);

    // Room for an answer of a served connection at work that found none: what the connections hold
    // shrinks whenever one of them lets go of something (an answer written, one cut for room moved
    // aside, one gone), counted by shrinks(). waitForRoom waits until that count differs from
    // seen (taken before the charge that failed, so that no shrink is missed) or until deadline:
    // true when it did (the caller tries again). Only a waiter may wait: joinRoomWaiters makes one,
    // false when as many wait already as may (all the dispatch threads but one, which is left to
    // Ice: it frees what those cut hold), and it stays one, between its tries too, until
    // leaveRoomWaiters, once its answer is taken or refused. So a newcomer never takes the place of
    // one that waits longer, and no more threads than that wait, none for longer than roomWaitMs.
    std::uint64_t shrinks() const { return m_shrinks.load(); }
    bool joinRoomWaiters();
    void leaveRoomWaiters();
    bool waitForRoom(std::uint64_t seen, std::chrono::steady_clock::time_point deadline);
    // How many wait for room now.
    int waitingForRoom() const { return m_roomWaiters.load(); }

    // Ice handed the connection its first message.
    void firstServed(const ZuBoundedConnection &connection);
    // How many addresses have connections open (counted by their ZuPeerAddress keys).
    std::size_t openAddresses() const;

    void report(ZuCutLog::Reason reason, const ZuBoundedConnection &connection, const std::string &why);
    // The connection made the server hold more than it may: it goes, as one cut for the budget.
    void passedItsBound(const ZuBoundedConnection &connection);

    // How many of an address's connections going for the budget within ChurnMs or so make it one
    // that churns.
    static constexpr int ChurnCuts = 1;
    static constexpr int ChurnMs = 1000;
    // How long a reader at work takes at most to let go of what it holds (ZuBoundedConnection::
    // Standing::lettingGo): the engine's transfers take milliseconds; a crowd that asks and does not
    // read, whose sockets' buffers took its first answers, half a second and more.
    static constexpr double ReaderSeconds = 0.25;

private:
    struct Slot
    {
        ZuBoundedConnectionPtr connection;
        // Whether it is counted in the table, and as being cut.
        bool inTable = true;
        bool cut = false;
    };
    struct Address
    {
        int open = 0;
        int cutting = 0;
    };
    struct Info
    {
        Ice::ConnectionInfoPtr info;
        ZuBoundedConnectionPtr connection;
    };
    // How many connections of an address went for the budget (cut, or refused room) in the
    // current window of ChurnMs and the one before.
    struct Churn
    {
        IceUtil::Time since;
        int now = 0;
        int before = 0;
    };
    struct EndsHash
    {
        std::size_t operator()(const ZuOwnSockets::Ends &ends) const;
    };
    typedef std::vector<std::pair<ZuBoundedConnectionPtr, std::string>> Victims;

    // Whether a newcomer from address, costing fixedBytes, may be counted; makes room by choosing
    // a victim when the table is full (added to victims). *why says why not. Under m_mutex.
    bool makeRoomLocked(const std::string &address, std::int64_t fixedBytes, Victims *victims, std::string *why);
    ZuBoundedConnectionPtr addLocked(const ZuOwnSockets::Ends &ends, const std::string &peer,
                                     const std::string &address, bool tls, bool datagram, int descriptor);
    typedef std::unordered_map<std::string, Churn> ChurnMap;
    // A connection from address went for the budget (cut for another's room, or past its own
    // bound): a stranger, or a served one; whether one of address has lately. Under m_mutex.
    static void churnedLocked(ChurnMap &churn, const std::string &address, const IceUtil::Time &now);
    static bool churningLocked(const ChurnMap &churn, const std::string &address, const IceUtil::Time &now);
    // Counts a connection marked cutting as such; under m_mutex.
    void countCutLocked(std::uint64_t id);
    void leaveTableLocked(Slot &slot);
    // Whether amount for a stranger or a served connection fits the budget (the served's passed by
    // overdraft, less headroom) with the strangers and the served holding what is given.
    bool fits(bool stranger, std::int64_t strangers, std::int64_t served, std::int64_t amount,
              std::int64_t overdraft, std::int64_t headroom) const;
    // Counts amount for a stranger or a served connection if it fits the budget; changes of the
    // counts other than these only take from them (or move between them).
    bool countIfFits(bool stranger, std::int64_t amount, std::int64_t overdraft, std::int64_t headroom);
    // How far past the budget a charge of a served connection may go while those cut for room go.
    std::int64_t overdraftFor(bool working, ZuBoundedConnection::Charge charge) const;
    // Hands the victims to the cutter and logs why.
    void cut(const Victims &victims, ZuCutLog::Reason reason);
    // The sweep's work, and the cutter's.
    void sweep();
    void runCutter();
    std::vector<ZuBoundedConnectionPtr> withoutDescriptor() const;
    // Ice accepted a connection on the listening socket of localPort (ZuAcceptPause::accepted).
    void acceptedOn(int localPort);
    // The connection in the slot counted from accept as id, or null once it is gone.
    ZuBoundedConnectionPtr inSlot(std::uint64_t id) const;

    mutable std::mutex m_mutex;
    // Taken for checking and changing the budget's counts together; inside m_mutex.
    std::mutex m_budgetMutex;
    ZuBoundsSettings m_settings;
    int m_cuttingAtOnce = 1;
    std::uint64_t m_nextId = 1;
    std::unordered_map<std::uint64_t, Slot> m_slots;
    std::map<const Ice::ConnectionInfo *, Info> m_infos;
    std::unordered_map<ZuOwnSockets::Ends, std::uint64_t, EndsHash> m_handshakes;
    std::unordered_map<std::string, Address> m_addresses;
    ChurnMap m_strangerChurn;
    ChurnMap m_servedChurn;
    // Addresses whose served connections went for the budget slow to let go of a message they sent.
    ChurnMap m_tricklerChurn;
    // Addresses whose connections gave their places to newcomers.
    ChurnMap m_placeChurn;
    // Addresses whose newcomers were refused for the room of connections on their way out.
    ChurnMap m_refusedChurn;
    // Addresses one of whose connections was handed its first message.
    ChurnMap m_servedLately;
    int m_open = 0;
    int m_cutting = 0;
    std::int64_t m_tableBytes = 0;
    // What the connections hold: all those not cut for the budget, those of them never served,
    // and those cut for it, until they are gone.
    std::atomic<std::int64_t> m_strangers{0};
    std::atomic<std::int64_t> m_served{0};
    std::atomic<std::int64_t> m_releasedStrangers{0};
    std::atomic<std::int64_t> m_releasedServed{0};
    // Waiting for room (waitForRoom).
    std::atomic<std::uint64_t> m_shrinks{0};
    std::atomic<int> m_roomWaiters{0};
    std::mutex m_roomMutex;
    std::condition_variable m_roomFreed;

    ZuCutLog m_log;
    // The logger Ice writes through, when it is a bounded one: what it left out is written by the
    // sweep.
    ZuBoundedLoggerPtr m_boundedLog;
    ZuSocketCutter m_cutter;
    ZuHeapReturn m_heap;
    // New connections held back while the descriptors run short.
    std::unique_ptr<ZuAcceptPause> m_pause;
    // Last: its thread ends first.
    std::unique_ptr<ZuBoundsSweeper> m_sweeper;
};

} // namespace zuicebounds
