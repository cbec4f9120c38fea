#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zuicebounds {

// The answers of served connections at work that found no room in the server's budget and wait
// for some on the threads that made them (ZuBoundedConnection::answered), and the order in which
// they try again.
//
// What the connections hold shrinks whenever one of them lets go of something (an answer written,
// one cut for room moved aside, one gone): each shrink is counted (shrank()), and a waiter tries
// again once the count has moved past the one it saw before its last try.
//
// At most `places` wait at once (the server leaves one dispatch thread to Ice, which frees what
// those cut hold). A waiter keeps its place for its whole wait, and is ranked by what its
// connection holds beyond what its peer has taken in all (`owing`): the connection that holds
// much and has been served least waits behind the others, and once every place is taken it gives
// its place to a newcomer owing less than it by more than `margin` (a message's worth), as it
// would have lost its connection had it come after. After each shrink, those owing less try
// first: a waiter tries again only once every waiter ahead of it has tried since its own last
// try.
class ZuRoomWaiters
{
public:
    typedef std::chrono::steady_clock Clock;

    // A place among the waiters, held until it is destroyed (or given to a newcomer meanwhile).
    class Place
    {
    public:
        Place() = default;
        ~Place();
        Place(Place &&other) noexcept;
        Place &operator=(Place &&other) noexcept;
        Place(const Place &) = delete;
        Place &operator=(const Place &) = delete;

        bool isNull() const { return !m_waiters; }

    private:
        friend class ZuRoomWaiters;
        Place(ZuRoomWaiters *waiters, std::uint64_t id)
            : m_waiters(waiters)
            , m_id(id)
        {
        }
        void leave();

        ZuRoomWaiters *m_waiters = nullptr;
        std::uint64_t m_id = 0;
    };

    ZuRoomWaiters(int places, std::int64_t margin);
    ZuRoomWaiters(const ZuRoomWaiters &) = delete;
    ZuRoomWaiters &operator=(const ZuRoomWaiters &) = delete;

    // How many shrinks were counted so far; taken before a try, so that no shrink is missed.
    std::uint64_t shrinks() const { return m_shrinks.load(); }
    // What the connections hold shrank.
    void shrank();

    // A place for an answer whose try, begun when shrinks() was seen, found no room: null when
    // every place is taken by waiters owing as little or less (it is refused then).
    Place enter(std::int64_t owing, std::uint64_t seen);
    // Waits, no earlier than notBefore, until the count of shrinks has moved past the one seen
    // at the waiter's last try and its turn has come: true then (it tries again; the try's own
    // seen goes to the next call). False at deadline, or once its place was given to a newcomer.
    bool waitForTurn(Place &place, std::uint64_t seen, Clock::time_point notBefore, Clock::time_point deadline);

    // How many wait now.
    int waiting() const;

private:
    struct Waiter
    {
        std::uint64_t id;
        std::int64_t owing;
        // The count of shrinks seen before its last try, and whether it is trying now.
        std::uint64_t seen;
        bool trying;
    };

    // Ahead of in the order of tries: owing less, or as little and waiting longer.
    static bool ahead(const Waiter &a, const Waiter &b);
    // Under m_mutex.
    std::vector<Waiter>::iterator findLocked(std::uint64_t id);
    bool turnLocked(const Waiter &waiter) const;
    void leave(std::uint64_t id);

    const int m_places;
    const std::int64_t m_margin;
    std::atomic<std::uint64_t> m_shrinks{0};
    // How many wait: counted before a waiter looks at the count of shrinks, so that either it
    // sees a shrink or the shrink sees it and wakes it.
    std::atomic<int> m_waiting{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_nextId = 1;
    std::vector<Waiter> m_waiters;
};

} // namespace zuicebounds
