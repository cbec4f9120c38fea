#include "ZuBoundedConnection.h"

#include "ZuMessageClaims.h"

#include "ZuConnectionRegistry.h"

#include <Ice/Ice.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace zuicebounds {

namespace {

// Where the bytes read stood when this thread last read for a connection (by its number).
struct LastRead
{
    std::uint64_t connection = 0;
    std::int64_t read = 0;
};
thread_local LastRead t_lastRead;

// What one TLS record carries at most.
const std::int64_t TlsRecordBytes = 16 << 10;

IceUtil::Time Now()
{
    return IceUtil::Time::now(IceUtil::Time::Monotonic);
}

// The window over which the pace a peer takes its answers is judged.
const int TakenWindowMs = 1000;

// What a refusal adds when some that would have gone for the room could not go yet.
const char *const WayOutFull = ", or could not go yet: those cut before still held the way out";

// Why a served connection is not at work, for the line that says why it was closed.
std::string NotAtWork(const ZuBoundedConnection::Standing &standing)
{
    if (standing.closing)
        return "it was being closed";
    if (standing.suspect)
        return "its address's connections had gone for the room a moment before it came";
    if (standing.owes)
        return "it held more answers than its peer had ever taken";
    if (standing.stalled)
        return "its peer had taken none of its answers for " + std::to_string(ZuBoundedConnection::StallMs)
               + " ms or more";
    return "it would have taken " + std::to_string(int(standing.lettingGo)) + " s to let go of what it held";
}

} // namespace

// Waits for a heartbeat sent behind the answers: once it has been written, so have they.
class ZuBoundedConnection::Barrier : public IceUtil::Shared
{
public:
    Barrier(const ZuBoundedConnectionPtr &connection, std::int64_t through)
        : m_connection(connection)
        , m_through(through)
    {
    }

    void sent(bool) { m_connection->barrierPassed(m_through); }
    void exception(const Ice::Exception &) { m_connection->barrierFailed(); }

private:
    const ZuBoundedConnectionPtr m_connection;
    const std::int64_t m_through;
};

ZuBoundedConnection::ZuBoundedConnection(const std::weak_ptr<ZuConnectionRegistry> &registry, std::uint64_t id,
                                         const ZuOwnSockets::Ends &ends, const std::string &peer,
                                         const std::string &address, bool tls, bool datagram,
                                         std::int64_t fixedBytes, const Limits &limits)
    : m_registry(registry)
    , m_id(id)
    , m_ends(ends)
    , m_peer(peer)
    , m_address(address)
    , m_tls(tls)
    , m_fixedBytes(fixedBytes)
    , m_limits(limits)
    , m_opened(Now())
    // Datagrams are read whole, by other calls: their headers are not seen.
    , m_framed(!datagram
               && ZuMessageClaims::watches(tls ? ZuMessageClaims::Transport::Tls : ZuMessageClaims::Transport::Tcp))
    , m_lastActivity(m_opened)
{
}

void ZuBoundedConnection::detach()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        releaseLocked();
    }
    if (const std::shared_ptr<ZuConnectionRegistry> registry = m_registry.lock())
        registry->remove(*this);
}

void ZuBoundedConnection::releaseLocked()
{
    m_closing = true;
    m_closed = true;
    m_connection = nullptr;
    m_answers.clear();
    m_unanswered = 0;
    m_handed = 0;
    m_handedOnIceThreads = 0;
    m_messageCharge = 0;
    tellLocked(-m_held.load());
}

void ZuBoundedConnection::observed(const std::string &adapterName, int lifetimeSeconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_observed = true;
    m_handshakeDone = true;
    m_adapterName = adapterName;
    m_lives = lifetimeSeconds > 0;
    m_end = m_opened + IceUtil::Time::seconds(std::max(0, lifetimeSeconds));
    m_lastActivity = Now();
}

bool ZuBoundedConnection::isObserved() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_observed;
}

void ZuBoundedConnection::stateChanged(Ice::Instrumentation::ConnectionState state)
{
    if (state != Ice::Instrumentation::ConnectionStateClosing && state != Ice::Instrumentation::ConnectionStateClosed)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_closing)
            m_closingSince = Now();
        m_closing = true;
        if (state == Ice::Instrumentation::ConnectionStateClosed) {
            m_closed = true;
            m_connection = nullptr;
        }
    }
    // Ice has closed its socket: it keeps nobody out any more. What it holds stays counted until
    // Ice is done with it (detach): Ice frees its messages as it finishes it, which may come tens
    // of milliseconds later on a busy server.
    if (state == Ice::Instrumentation::ConnectionStateClosed) {
        if (const std::shared_ptr<ZuConnectionRegistry> registry = m_registry.lock())
            registry->leaveTable(*this);
    }
}

void ZuBoundedConnection::finishedByIce()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closing = true;
    m_closed = true;
    m_connection = nullptr;
    m_answers.clear();
    const std::int64_t freed = m_unanswered + m_messageCharge;
    m_unanswered = 0;
    m_messageCharge = 0;
    tellLocked(-freed);
}

void ZuBoundedConnection::handshakeMoved(bool done)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastActivity = Now();
    m_handshakeDone = m_handshakeDone || done;
}

Ice::ConnectionPtr ZuBoundedConnection::handle() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connection;
}

std::string ZuBoundedConnection::where() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_adapterName.empty())
        return m_adapterName;
    return "port " + std::to_string(m_ends.local.port);
}

void ZuBoundedConnection::failIfTimeIsUp() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_lives && Now() >= m_end)
        throw Ice::ConnectionTimeoutException(__FILE__, __LINE__);
}

void ZuBoundedConnection::tellLocked(std::int64_t delta)
{
    if (delta == 0)
        return;
    std::lock_guard<std::mutex> account(m_accountMutex);
    m_held += delta;
    if (const std::shared_ptr<ZuConnectionRegistry> registry = m_registry.lock())
        registry->account(m_pool, delta);
}

void ZuBoundedConnection::moveAccountLocked(Pool pool)
{
    if (pool == m_pool)
        return;
    const std::int64_t held = m_held.load();
    if (const std::shared_ptr<ZuConnectionRegistry> registry = m_registry.lock()) {
        registry->account(m_pool, -held);
        registry->account(pool, held);
    }
    m_pool = pool;
}

bool ZuBoundedConnection::chargeLocked(std::int64_t amount, Charge charge, bool *wayOutFull)
{
    if (amount <= 0)
        return true;
    const std::shared_ptr<ZuConnectionRegistry> registry = m_registry.lock();
    if (!registry) {
        m_held += amount;
        return true;
    }
    // One that is on its way out takes nothing more; but Ice closing a connection gracefully still
    // sends the answers of its calls, and holds them until they are written.
    if (m_cutting || (m_closing && charge == Charge::Message))
        return false;
    const bool served = m_served.load();
    if (!registry->admit(*this, amount, standingLocked(Now()), charge, wayOutFull))
        return false;
    // The registry has counted it, with the strangers or the served: where the connection's
    // counts are, unless it was cut for the budget meanwhile.
    std::lock_guard<std::mutex> account(m_accountMutex);
    const Pool counted = served ? Pool::Served : Pool::Stranger;
    if (m_pool != counted) {
        registry->account(counted, -amount);
        registry->account(m_pool, amount);
    }
    m_held += amount;
    return true;
}

bool ZuBoundedConnection::passesLocked() const
{
    return m_held.load() > m_limits.heldBytes;
}

std::string ZuBoundedConnection::boundPassed() const
{
    return "it made the server hold more than " + std::to_string(m_limits.heldBytes >> 20)
           + " MiB of its messages and of answers it did not take";
}

void ZuBoundedConnection::receivedBytes(Ice::Int num)
{
    failIfTimeIsUp();
    if (num <= 0)
        return;
    std::string refused;
    bool passed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const IceUtil::Time now = Now();
        m_lastActivity = now;
        m_lastByte = now;
        // A message begins when everything read before was handed over. Ice reserves what its
        // header claims once it has read it, before it reads more: that is charged at once, and
        // stands until Ice hands the message over.
        const bool begins = underWayLocked() == 0;
        const std::int64_t before = m_read;
        m_read += num;
        t_lastRead.connection = m_id;
        t_lastRead.read = m_read;
        if (begins)
            m_arrivingSince = now;
        m_headerDescriptor = -1;
        frameLocked(before, num);
        const std::int64_t wanted = messageChargeLocked();
        if (wanted > m_messageCharge) {
            bool wayOutFull = false;
            if (chargeLocked(wanted - m_messageCharge, Charge::Message, &wayOutFull))
                m_messageCharge = wanted;
            else
                refused = std::string("the server holds what it may for its peers, and those that hold it waited less")
                          + (wayOutFull ? WayOutFull : "");
        }
        if (refused.empty() && !m_passed && passesLocked()) {
            m_passed = true;
            refused = boundPassed();
            passed = true;
        }
    }
    if (refused.empty())
        return;
    if (const std::shared_ptr<ZuConnectionRegistry> registry = m_registry.lock()) {
        registry->report(ZuCutLog::Reason::Held, *this, refused);
        if (passed)
            registry->passedItsBound(*this);
    }
    // Ice closes the connection before it reserves anything for the message.
    throw Ice::MemoryLimitException(__FILE__, __LINE__, refused);
}

void ZuBoundedConnection::frameLocked(std::int64_t before, std::int64_t num)
{
    if (!m_framed) {
        ZuMessageClaims::forget();
        return;
    }
    // Ice tells the observer of a header alone, at once, and of the rest of a message in counts
    // that never pass its end: a count ending past it, or a header not seen, and nothing is known
    // of where the next one begins.
    if (before == m_messageEnd) {
        ZuMessageClaims::Header header;
        const ZuMessageClaims::Transport transport =
            m_tls ? ZuMessageClaims::Transport::Tls : ZuMessageClaims::Transport::Tcp;
        int descriptor = -1;
        if (num != ZuMessageClaims::HeaderBytes || !ZuMessageClaims::takeHeader(transport, &header, &descriptor)
            || !isOwnDescriptor(descriptor)) {
            m_framed = false;
            return;
        }
        m_messageEnd = before + header.claim;
        m_headerDescriptor = descriptor;
        // A message whose rest the socket holds already is read whole as soon as Ice reads on: its
        // pace is the server's, whatever its peer did before (a client's upload behind an address
        // whose tricklers went, the block written at once). Over TCP only: a TLS socket's records
        // may carry padding, no part of the message. Asked only where it decides something.
        m_messageHere =
            m_messagesUnproven && !m_tls && header.claim > m_limits.coveredBytes && restInSocketLocked();
        // A compressed message is made again, as large as its sender says, once it is read; a claim
        // past the largest message is refused by Ice before it reserves anything.
        m_messageFloor = header.compressed || header.claim > m_limits.messageBytes ? m_limits.messageBytes : 0;
        if (m_read == m_messageEnd)
            m_readWhole = m_read;
        return;
    }
    ZuMessageClaims::forget();
    if (before + num > m_messageEnd)
        m_framed = false;
    else if (before + num == m_messageEnd)
        m_readWhole = m_messageEnd;
}

bool ZuBoundedConnection::restInSocketLocked() const
{
    if (m_headerDescriptor < 0 || !m_framed)
        return false;
    std::int64_t rest = m_messageEnd - m_read;
    if (m_tls) {
        // TLS reads a record whole to hand over the header: what it carries past the header is
        // Ice's already, 16 KiB at most. The records' own bytes are more than they carry, never
        // less. A message that two records may carry says too little: its first record may have
        // been its header alone.
        if (rest <= 2 * TlsRecordBytes)
            return false;
        rest -= TlsRecordBytes;
    }
    return ZuOwnSockets::unreadBytes(m_headerDescriptor) >= rest;
}

bool ZuBoundedConnection::isOwnDescriptor(int descriptor)
{
    if (descriptor < 0)
        return false;
    const int known = m_descriptor.load();
    if (known >= 0)
        return known == descriptor;
    // Ice is reading this connection's socket on this very thread: the descriptor is its own while
    // the ends match, and is known from now on.
    ZuOwnSockets::Ends ends;
    if (!ZuOwnSockets::endsOf(descriptor, &ends) || !(ends == m_ends))
        return false;
    m_descriptor = descriptor;
    return true;
}

std::int64_t ZuBoundedConnection::claimedLocked() const
{
    // Unframed: whatever a header claimed, at most the largest message Ice takes.
    if (!m_framed)
        return std::max(m_limits.messageBytes, underWayLocked());
    // What was read and not handed over, and what the message under way claims beyond it.
    return std::max(m_messageFloor, underWayLocked() + std::max<std::int64_t>(0, m_messageEnd - m_read));
}

std::int64_t ZuBoundedConnection::messageChargeLocked() const
{
    // What the connection's own cost covers is no charge, one message at a time: while a message
    // of it handed over to a server's own dispatcher has not run, the next is charged whole, so
    // that what a connection holds unasked is never more than one covered message and what Ice
    // keeps beside it, besides what runs on Ice's threads (one message each at most) and what waits
    // for a place to run there (ZuDispatchPlaces, bounded in all).
    const std::int64_t claimed = claimedLocked();
    return claimed <= m_limits.coveredBytes && m_handed == m_handedOnIceThreads && m_framed ? 0 : claimed;
}

void ZuBoundedConnection::sentBytes(Ice::Int num)
{
    failIfTimeIsUp();
    std::lock_guard<std::mutex> lock(m_mutex);
    const IceUtil::Time now = Now();
    m_lastActivity = now;
    const std::int64_t before = m_unanswered;
    // Bytes written with no answer waiting (a close message, a barrier) count for nothing.
    std::int64_t left = std::max<Ice::Int>(0, num);
    while (left > 0 && !m_answers.empty()) {
        Answer &oldest = m_answers.front();
        const std::int64_t taken = std::min(left, oldest.left);
        oldest.left -= taken;
        left -= taken;
        m_unanswered -= taken;
        if (oldest.left == 0) {
            m_unanswered -= MessageOverheadBytes;
            m_answers.pop_front();
        }
    }
    tookLocked(before - m_unanswered, now);
    tellLocked(m_unanswered - before);
}

void ZuBoundedConnection::tookLocked(std::int64_t bytes, const IceUtil::Time &now)
{
    if (m_takenSince == IceUtil::Time() || now - m_takenSince >= IceUtil::Time::milliSeconds(2 * TakenWindowMs)) {
        m_takenBefore = 0;
        m_takenNow = 0;
        m_takenSince = now;
    } else if (now - m_takenSince >= IceUtil::Time::milliSeconds(TakenWindowMs)) {
        m_takenBefore = m_takenNow;
        m_takenNow = 0;
        m_takenSince = now;
    }
    if (bytes <= 0)
        return;
    m_takenNow += bytes;
    m_takenInAll += bytes;
    m_waitingSince = now;
}

ZuBoundedConnection::Standing ZuBoundedConnection::standing(const IceUtil::Time &now) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return standingLocked(now);
}

bool ZuBoundedConnection::tryStanding(const IceUtil::Time &now, Standing *standing) const
{
    std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    *standing = standingLocked(now);
    return true;
}

ZuBoundedConnection::Standing ZuBoundedConnection::standingLocked(const IceUtil::Time &now) const
{
    Standing standing;
    standing.suspect = m_suspect.load();
    standing.closing = m_closing.load();
    standing.answers = m_unanswered > 0;
    if (m_unanswered > 0) {
        // What the peer took over the current window and the one before it.
        const IceUtil::Time window = IceUtil::Time::milliSeconds(TakenWindowMs);
        const std::int64_t taken = now - m_takenSince < window + window ? m_takenNow + m_takenBefore : 0;
        const double span = std::max(window, now - m_takenSince + window).toSecondsDouble();
        // Nothing taken lately: as long as its answers have waited since the last byte taken (or
        // since they began to wait).
        standing.lettingGo = taken > 0 ? double(m_unanswered) / (double(taken) / span)
                                       : (now - m_waitingSince).toSecondsDouble();
        standing.stalled = now - m_waitingSince >= IceUtil::Time::milliSeconds(StallMs);
        standing.debt = m_unanswered - m_takenInAll;
        standing.owes = standing.debt > m_limits.heldBytes / 2;
    }
    if (underWayLocked() > 0) {
        // A message on its way in lets go of what it holds once it has arrived: how long its last
        // byte is past, or, once its pace shows (PaceMs after its header), how long the rest of
        // what its header claims takes at that pace, whichever is longer. A peer that trickles a
        // large message is slow however recently its last byte came.
        //
        // From an address whose peer trickled a large message and came back, a message larger
        // than a request is slow until one has arrived whole, and judged by its pace from its
        // header on: a block sent at once is as slow as that, one trickled slower still.
        double left = (now - m_lastByte).toSecondsDouble();
        const std::int64_t rest = m_framed ? m_messageEnd - m_read : m_limits.messageBytes - underWayLocked();
        const double arriving = (now - m_arrivingSince).toSecondsDouble();
        const bool unproven =
            m_messagesUnproven && !(m_framed && m_messageHere) && claimedLocked() > m_limits.coveredBytes;
        if (rest > 0 && arriving > 0 && (arriving * 1000 >= PaceMs || unproven))
            left = std::max(left, double(rest) / std::max(1.0, double(underWayLocked()) / arriving));
        if (unproven)
            left = std::max(left, SlowSeconds);
        standing.lettingGo = std::max(standing.lettingGo, left);
    }
    return standing;
}

bool ZuBoundedConnection::tryPlace(const IceUtil::Time &now, Place *place) const
{
    std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    place->lastActivity = m_lastActivity;
    place->betweenCalls = m_calls == 0 && m_held.load() == 0 && underWayLocked() == 0;
    const IceUtil::Time window = IceUtil::Time::milliSeconds(TakenWindowMs);
    place->recentlyTaken = now - m_takenSince < window + window ? m_takenNow + m_takenBefore : 0;
    return true;
}

bool ZuBoundedConnection::markCutting(bool released, bool evenClosing)
{
    std::unique_lock<std::mutex> account(m_accountMutex, std::defer_lock);
    // Its counts change for moments only: a few tries find them still.
    for (int tries = 0; released && !account.try_lock(); ++tries) {
        if (tries == 64)
            return false;
        std::this_thread::yield();
    }
    if (m_closed || (m_closing && !evenClosing) || m_cutting.exchange(true))
        return false;
    if (released)
        moveAccountLocked(m_pool == Pool::Stranger ? Pool::ReleasedStranger : Pool::ReleasedServed);
    return true;
}

std::int64_t ZuBoundedConnection::readMark() const
{
    return t_lastRead.connection == m_id ? t_lastRead.read : -1;
}

std::int64_t ZuBoundedConnection::handedOver(const Ice::ConnectionPtr &connection, std::int64_t mark,
                                             bool onIceThread, bool *firstTime)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    *firstTime = false;
    ++m_calls;
    m_lastActivity = Now();
    if (!m_closing && !m_connection)
        m_connection = connection;
    std::int64_t moved = 0;
    // The thread that read a message's last bytes may have read the next one's beginning before
    // Ice handed the first over: where messages end is known, and what was handed over ends at one.
    if (m_framed)
        mark = std::min(mark, m_readWhole);
    if (mark > m_readHandedOver) {
        moved = std::min(mark, m_read) - m_readHandedOver;
        m_readHandedOver += moved;
        m_handed += moved + MessageOverheadBytes;
        if (onIceThread)
            m_handedOnIceThreads += moved + MessageOverheadBytes;
        std::int64_t delta = moved + MessageOverheadBytes;
        // The message is read whole: its charge gives way to its bytes. What was read beyond it
        // (the next message's beginning, read by another thread meanwhile) keeps the charge.
        if (underWayLocked() == 0) {
            delta -= m_messageCharge;
            if (moved > m_limits.coveredBytes)
                m_messagesUnproven = false;
            m_messageCharge = 0;
        }
        tellLocked(delta);
        if (!m_served.exchange(true)) {
            *firstTime = true;
            std::lock_guard<std::mutex> account(m_accountMutex);
            if (m_pool == Pool::Stranger)
                moveAccountLocked(Pool::Served);
        }
    }
    return moved;
}

void ZuBoundedConnection::finished(std::int64_t handedBytes, bool onIceThread)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_calls;
    m_lastActivity = Now();
    if (handedBytes > 0) {
        const std::int64_t delta = -std::min(m_handed, handedBytes + MessageOverheadBytes);
        m_handed += delta;
        if (onIceThread)
            m_handedOnIceThreads = std::max<std::int64_t>(0, m_handedOnIceThreads + delta);
        tellLocked(delta);
    }
}

bool ZuBoundedConnection::answered(std::int64_t wireBytes, std::int64_t *answer, std::string *why, bool *passed)
{
    // One at work waits a while for room: those cut for room may hold all that may be on its way
    // out until Ice is done with them, and it comes back as Ice frees what they hold.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_limits.roomWaitMs);
    const std::shared_ptr<ZuConnectionRegistry> registry = m_registry.lock();
    // One of the waiters from its first wait on, between its tries too, until the answer is taken
    // or refused.
    struct Waiter
    {
        ZuConnectionRegistry *registry = nullptr;
        ~Waiter()
        {
            if (registry)
                registry->leaveRoomWaiters();
        }
    } waiter;
    for (;;) {
        const std::uint64_t seen = registry ? registry->shrinks() : 0;
        const auto tried = std::chrono::steady_clock::now();
        bool atWork = false;
        if (tryAnswer(wireBytes, answer, why, passed, &atWork))
            return true;
        if (*passed || !atWork || !registry)
            return false;
        if (!waiter.registry) {
            if (!registry->joinRoomWaiters()) {
                *why += ": every thread that may wait for room was waiting";
                return false;
            }
            waiter.registry = registry.get();
        }
        if (!registry->waitForRoom(seen, deadline)) {
            *why += ": it waited " + std::to_string(m_limits.roomWaitMs / 1000) + " s for room and none came";
            return false;
        }
        // What the connections hold shrinks with every answer written: a try (a look at every
        // connection when it finds no room) is made every RoomRetryMs at most.
        std::this_thread::sleep_until(std::min(deadline, tried + std::chrono::milliseconds(RoomRetryMs)));
    }
}

bool ZuBoundedConnection::tryAnswer(std::int64_t wireBytes, std::int64_t *answer, std::string *why, bool *passed,
                                    bool *atWork)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    *answer = -1;
    // Ice drops what is answered once the socket is closed.
    if (m_closed)
        return true;
    const std::int64_t cost = wireBytes + MessageOverheadBytes;
    bool wayOutFull = false;
    if (!chargeLocked(cost, Charge::Answer, &wayOutFull)) {
        *why = std::string("the server holds what it may for its peers, and those that hold it take their answers "
                           "faster")
               + (wayOutFull ? WayOutFull : "");
        // Only a served connection that is not being cut is judged at work or not.
        const bool judged = !m_cutting && m_served.load();
        const Standing standing = standingLocked(Now());
        *atWork = judged && standing.working();
        if (judged && !*atWork)
            *why += ": " + NotAtWork(standing);
        return false;
    }
    *answer = m_nextAnswer++;
    if (m_answers.empty())
        m_waitingSince = Now();
    m_answers.push_back(Answer{*answer, wireBytes, false});
    m_unanswered += cost;
    if (!m_passed && passesLocked()) {
        m_passed = true;
        *why = boundPassed();
        *passed = true;
        return false;
    }
    return true;
}

void ZuBoundedConnection::dispatchBegun()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_dispatches;
}

void ZuBoundedConnection::dispatchEnded()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_dispatches;
    // Ice closes a connection once its requests are answered: its peer holds the close up from
    // then on. Its heartbeats are no such work: one that sends them all the while holds it up too.
    if (m_closing)
        m_closingSince = Now();
}

void ZuBoundedConnection::queued(std::int64_t answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_answers.rbegin(); it != m_answers.rend(); ++it) {
        if (it->number == answer) {
            it->queued = true;
            break;
        }
        if (it->number < answer)
            break;
    }
}

std::int64_t ZuBoundedConnection::queuedThroughLocked() const
{
    std::int64_t through = -1;
    for (const Answer &answer : m_answers) {
        if (!answer.queued)
            break;
        through = answer.number;
    }
    return through;
}

void ZuBoundedConnection::sendBarrierIfDue()
{
    Ice::ConnectionPtr connection;
    std::int64_t through = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_barrierUnderWay || m_closing || !m_connection || m_unanswered <= m_limits.heldBytes / 2)
            return;
        through = queuedThroughLocked();
        if (through < 0)
            return;
        m_barrierUnderWay = true;
        connection = m_connection;
    }
    sendBarrier(through, connection);
}

void ZuBoundedConnection::sendBarrier(std::int64_t through, const Ice::ConnectionPtr &connection)
{
    const IceUtil::Handle<Barrier> barrier = new Barrier(this, through);
    try {
        connection->begin_heartbeat(Ice::newCallback_Connection_heartbeat(barrier, &Barrier::exception, &Barrier::sent));
    } catch (const Ice::LocalException &) {
        barrierFailed();
    }
}

void ZuBoundedConnection::barrierPassed(std::int64_t through)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_barrierUnderWay = false;
    const std::int64_t before = m_unanswered;
    while (!m_answers.empty() && m_answers.front().number <= through) {
        m_unanswered -= m_answers.front().left + MessageOverheadBytes;
        m_answers.pop_front();
    }
    const IceUtil::Time now = Now();
    tookLocked(before - m_unanswered, now);
    tellLocked(m_unanswered - before);
}

void ZuBoundedConnection::barrierFailed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_barrierUnderWay = false;
}

ZuBoundedConnection::Verdict ZuBoundedConnection::verdict(const IceUtil::Time &now, int idleSeconds) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_cutting || m_closed)
        return Verdict::Keep;
    // Ice closes it, and waits for its peer: one that takes none of the answers before the close
    // message held the close up for the write timeout, one that sends all the while for ever, and
    // with them the server's stop.
    if (m_closing)
        return m_calls == 0 && m_dispatches == 0 && now - m_closingSince >= IceUtil::Time::milliSeconds(ClosingMs)
                   ? Verdict::ClosingStuck
                   : Verdict::Keep;
    if (m_lives && now >= m_end)
        return Verdict::LifeOver;
    const IceUtil::Time bound = IceUtil::Time::seconds(idleSeconds);
    if (m_tls && !m_handshakeDone)
        return now - m_opened > bound ? Verdict::HandshakeStuck : Verdict::Keep;
    // While a call runs, or waits to run, the connection is neither silent nor stuck.
    if (m_calls > 0)
        return Verdict::Keep;
    if (underWayLocked() > 0)
        return now - m_arrivingSince > bound ? Verdict::MessageStuck : Verdict::Keep;
    if (m_unanswered > 0)
        return Verdict::Keep;
    return now - m_lastActivity > bound ? Verdict::Silent : Verdict::Keep;
}

} // namespace zuicebounds
