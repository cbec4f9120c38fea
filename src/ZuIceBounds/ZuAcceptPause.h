#pragma once

#include <Ice/Logger.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace zuicebounds {

// Holds back a server's new connections while its descriptors run short, so that they never run
// out: a server out of descriptors cannot open the files its calls read (nor, for a second, accept
// anybody: Ice closes its listening socket when an accept fails for want of one).
//
// A connection refused or cut holds its descriptor until one of Ice's threads closes it, and Ice's
// threads are as busy as the calls keep them: a crowd opening connections faster than they close
// would pile them up however few it keeps open. So each accepted connection is followed by a look
// at the next descriptor the process would get (the lowest free one): once it is past holdAt(),
// every listening socket the server accepted a connection on drops every packet it gets, so that
// no new connection is made (their peers send again after a second or so); connections already
// made go on. Ice still accepts what the kernel had queued, at most each listening socket's accept
// queue (ZuConnectionCaps::acceptQueue), which the room above holdAt() takes, with a descriptor
// for each of the server's calls. Once the descriptors open are down to releaseAt() (counted by
// check, which the sweep calls every few milliseconds while new connections are held back), they come in
// again.
//
// The connections a server keeps (its table, ZuConnectionCaps::total) and its own descriptors
// stay below releaseAt(): it is only what waits for Ice's threads that holds new connections back,
// and only until they are closed (MaxHoldMs at most).
class ZuAcceptPause
{
public:
    // limit: the process's descriptor limit; queue: each listening socket's accept queue; files:
    // the descriptors the server's calls open at most at once.
    ZuAcceptPause(int limit, int queue, int files);
    // Lets the listening sockets accept again.
    ~ZuAcceptPause();
    ZuAcceptPause(const ZuAcceptPause &) = delete;
    ZuAcceptPause &operator=(const ZuAcceptPause &) = delete;

    void setLogger(const Ice::LoggerPtr &logger);
    // A connection was accepted on the listening socket of localPort: true when new connections
    // are held back from now on (check is then due every CheckMs). Thread-safe.
    bool accepted(int localPort);
    // While new connections are held back: lets them in again when the descriptors are down to
    // releaseAt(). In how many milliseconds to check again while they are still held back (the
    // count takes longer the more are open), else 0.
    int check();
    bool holding() const { return m_holding.load(); }

    int holdAt() const;
    int releaseAt() const;

    // How often check runs at most while new connections are held back: every CheckMs, and a
    // millisecond more for each 500 descriptors open.
    static constexpr int CheckMs = 5;
    // New connections come in again after this at the latest, however many descriptors are open:
    // a server whose own descriptors grew past releaseAt() is never held shut.
    static constexpr int MaxHoldMs = 2000;

private:
    // Under m_mutex: the filter on every listening socket of m_ports, or off every socket of them.
    void filterLocked(bool on);
    // A hold began with next the lowest free descriptor: a line a second at most.
    void noteLocked(int next);

    const int m_limit;
    const int m_queue;
    const int m_files;
    std::atomic<bool> m_holding{false};
    mutable std::mutex m_mutex;
    std::vector<int> m_ports;
    std::atomic<int> m_listeners{0};
    Ice::LoggerPtr m_logger;
    std::atomic<std::chrono::steady_clock::time_point> m_since{};
    std::chrono::steady_clock::time_point m_lastLine;
    // Holds since the last line, and how long those over took.
    int m_heldUnwritten = 0;
    long long m_heldMsUnwritten = 0;
};

} // namespace zuicebounds
