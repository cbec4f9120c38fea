/*
 * Queues threads that wait for room and lets them retry in order of what they owe. A caller enters
 * after a failed try, then calls waitForTurn before each further one, passing the count of shrinks
 * it saw; destroying its Place takes it out of the queue. The mutex guards the list, while the two
 * atomic counts let shrank skip the lock when nobody waits.
 */
#include "ZuRoomWaiters.h"

#include <algorithm>
#include <utility>

namespace zuicebounds {

ZuRoomWaiters::Place::~Place()
{
    leave();
}

ZuRoomWaiters::Place::Place(Place &&other) noexcept
    : m_waiters(std::exchange(other.m_waiters, nullptr))
    , m_id(other.m_id)
{
}

ZuRoomWaiters::Place &ZuRoomWaiters::Place::operator=(Place &&other) noexcept
{
    if (this != &other) {
        leave();
        m_waiters = std::exchange(other.m_waiters, nullptr);
        m_id = other.m_id;
    }
    return *this;
}

void ZuRoomWaiters::Place::leave()
{
    // The pointer is cleared first, so a place is left once at most, and a moved-from one does
    // nothing.
    if (m_waiters)
        std::exchange(m_waiters, nullptr)->leave(m_id);
}

ZuRoomWaiters::ZuRoomWaiters(int places, std::int64_t margin)
    : m_places(std::max(0, places))
    , m_margin(std::max<std::int64_t>(0, margin))
{
}

void ZuRoomWaiters::shrank()
{
    // Counted before the waiters are looked at, as a waiter counts itself before it looks at the
    // count: either it sees this shrink, or this sees it and wakes it.
    ++m_shrinks;
    // Taking the mutex for a moment makes sure that a waiter which checked the old count under it
    // is asleep by now; otherwise the notify could fall between its check and its sleep, and be
    // lost.
    if (m_waiting.load() > 0) {
        { const std::lock_guard<std::mutex> lock(m_mutex); }
        m_changed.notify_all();
    }
}

bool ZuRoomWaiters::ahead(const Waiter &a, const Waiter &b)
{
    return a.owing != b.owing ? a.owing < b.owing : a.id < b.id;
}

std::vector<ZuRoomWaiters::Waiter>::iterator ZuRoomWaiters::findLocked(std::uint64_t id)
{
    return std::find_if(m_waiters.begin(), m_waiters.end(), [id](const Waiter &waiter) { return waiter.id == id; });
}

ZuRoomWaiters::Place ZuRoomWaiters::enter(std::int64_t owing, std::uint64_t seen)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_places == 0)
        return Place();
    const Waiter waiter{m_nextId++, owing, seen, false};
    if (int(m_waiters.size()) >= m_places) {
        // By this order the maximum is the waiter owing most, and among equals the newest.
        const auto last = std::max_element(m_waiters.begin(), m_waiters.end(), ahead);
        // The one that owes most keeps its place unless the newcomer owes a message's worth less.
        if (last->owing <= owing + m_margin)
            return Place();
        m_waiters.erase(last);
    }
    m_waiters.push_back(waiter);
    m_waiting = int(m_waiters.size());
    m_changed.notify_all();
    return Place(this, waiter.id);
}

bool ZuRoomWaiters::turnLocked(const Waiter &waiter) const
{
    for (const Waiter &other : m_waiters) {
        // If this waiter saw 5, one ahead that also saw 5 goes first; one that saw 6 and is not
        // trying has had its try and no longer blocks.
        if (ahead(other, waiter) && (other.trying || other.seen <= waiter.seen))
            return false;
    }
    return true;
}

bool ZuRoomWaiters::waitForTurn(Place &place, std::uint64_t seen, Clock::time_point notBefore,
                                Clock::time_point deadline)
{
    if (place.m_waiters != this)
        return false;
    const std::uint64_t id = place.m_id;
    std::unique_lock<std::mutex> lock(m_mutex);
    auto found = findLocked(id);
    if (found == m_waiters.end())
        return false;
    found->seen = seen;
    found->trying = false;
    m_changed.notify_all();
    // Its place may go to a newcomer while it waits; the iterator does not outlive a wait.
    const auto gone = [&] { return findLocked(id) == m_waiters.end(); };
    // Only losing the place ends this first wait early; a shrink before notBefore is picked up by
    // the second.
    m_changed.wait_until(lock, std::min(notBefore, deadline), gone);
    const bool turn = m_changed.wait_until(lock, deadline, [&] {
        const auto waiter = findLocked(id);
        return waiter == m_waiters.end() || (m_shrinks.load() != seen && turnLocked(*waiter));
    });
    found = findLocked(id);
    if (!turn || found == m_waiters.end())
        return false;
    // Set under the same lock as the check, this holds back those behind until the next
    // waitForTurn or leave.
    found->trying = true;
    return true;
}

void ZuRoomWaiters::leave(std::uint64_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = findLocked(id);
    if (found == m_waiters.end())
        return;
    m_waiters.erase(found);
    m_waiting = int(m_waiters.size());
    m_changed.notify_all();
}

int ZuRoomWaiters::waiting() const
{
    return m_waiting.load();
}

} // namespace zuicebounds
