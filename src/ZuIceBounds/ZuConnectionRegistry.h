#pragma once

#include "ZuBoundedConnection.h"
#include "ZuBoundsSettings.h"

#include <Ice/Connection.h>
#include <Ice/Logger.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zuicebounds {

// The connections of one server that are bounded, and what holds for all of them together:
// - the caps: one address keeps at most connectionsPerAddress open, and all together at most
//   connections, so that the server never runs out of descriptors; a connection past its
//   address's cap is cut at once, and one past the total takes the place of the oldest connection
//   of the address that keeps the most (or is cut itself when that is its own address);
// - the budget: once all together hold more than serverBytes, those that hold the most (a quarter
//   of a MiB at least) are cut until the others hold a quarter less;
// - the sweep, twenty times a second: what Ice has read of a message that stopped half-way and not
//   reported is counted (ZuOwnSockets::readByOwner); a connection whose lifetime is over, whose message has
//   been arriving for longer than the idle bound, or on which nothing has arrived for the idle
//   bound and a half while nothing is under way, is cut, whether its peer sends anything or not
//   (Ice's own idle close comes first for a connection that is really idle).
// A cut shuts the connection's socket down (ZuOwnSockets); Ice closes the connection when it
// reads the end. The server's log (the communicator's logger) gets a line for each connection cut
// for what it held, for its caps (a line a second at most) or for its message.
class ZuConnectionRegistry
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

    // Whether the connection info describes is one to bound.
    bool bounds(const Ice::ConnectionInfoPtr &info) const;
    // A new connection, registered (and cut at once, or in another's place, past the caps).
    ZuBoundedConnectionPtr add(const Ice::ConnectionInfoPtr &info, const std::weak_ptr<ZuConnectionRegistry> &self);
    // Ice hands out another information object for a known connection.
    void rekey(const Ice::ConnectionInfoPtr &info, const ZuBoundedConnectionPtr &connection);
    // The connection is gone, with what it held.
    void remove(const ZuBoundedConnection *connection, std::int64_t held);
    ZuBoundedConnectionPtr find(const Ice::ConnectionPtr &connection) const;

    // What the connections hold changed by delta.
    void changeHeld(std::int64_t delta) { m_held += delta; }
    std::int64_t held() const { return m_held.load(); }
    // Called when grown holds more (or, with none, when the sweep has found more): past the
    // budget, those holding the most are cut. False when grown is one of them: its caller closes
    // it at once.
    bool withinBudget(const ZuBoundedConnection *grown);
    // A message has begun on some connection: the sweep comes at once (some milliseconds after
    // the last), so that messages that stop half-way as fast as peers send them are soon counted.
    void messageBegun();
    // Writes "closed the connection from <peer> to <adapter>: <why>" to the server's log.
    void report(const ZuBoundedConnection &connection, const std::string &why) const;

    // How often the sweep runs: a message that stops half-way is found within this (and the time
    // Ice takes to read it), so that a crowd of them does not hold much more than the budget
    // before those that hold the most are cut.
    static const int SweepMs = 50;
    // How soon after the last a message's beginning brings the sweep.
    static const int NudgeMs = 10;
    // What a connection must hold to be cut for the budget: the honest callers that hold less
    // than this (a call answered at a time) are never among those cut.
    static const std::int64_t LittleBytes = 256 * 1024;

private:
    struct Info
    {
        Ice::ConnectionInfoPtr info;
        ZuBoundedConnectionPtr connection;
    };
    struct Address
    {
        int open = 0;
        int cutting = 0;
    };
    typedef std::vector<std::pair<ZuBoundedConnectionPtr, std::string>> Victims;

    // Marks connection as being cut (it counts against the caps no more); under m_mutex.
    bool markCut(const ZuBoundedConnectionPtr &connection);
    // Shuts the victims' sockets down and logs the reasons that are not empty.
    void cut(const Victims &victims);
    void sweepUntilStopped();
    void sweep();
    // Logs a line about the caps, one a second at most, with how many were left out since.
    void reportCaps(const ZuBoundedConnection &connection, const std::string &why);

    mutable std::mutex m_mutex;
    ZuBoundsSettings m_settings;
    Ice::LoggerPtr m_logger;
    // The connections by their number (oldest first) and by Ice's information objects.
    std::map<std::uint64_t, ZuBoundedConnectionPtr> m_connections;
    std::map<const Ice::ConnectionInfo *, Info> m_infos;
    std::map<std::string, Address> m_addresses;
    int m_open = 0;
    int m_cutting = 0;
    std::atomic<std::int64_t> m_held{0};

    // One cut at a time: it holds its victims open.
    std::mutex m_cutMutex;
    std::mutex m_capsLogMutex;
    IceUtil::Time m_capsLogged;
    int m_capsLeftOut = 0;

    std::mutex m_sweepMutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_nudged = false;
    // When the last sweep began, in milliseconds of the monotonic clock.
    std::atomic<std::int64_t> m_swept{0};
    std::thread m_sweeper;
};

} // namespace zuicebounds
