#include "ZuBoundedConnection.h"

#include "ZuConnectionRegistry.h"

#include <Ice/Ice.h>

#include <algorithm>

namespace zuicebounds {

namespace {

// A message's header, which Ice reports on its own once it has read it: a header alone (a
// heartbeat, a close message) is nothing the server keeps.
const int HeaderBytes = 14;

std::atomic<std::uint64_t> NextId{1};

// Where the bytes read stood when this thread last read for a connection (by its number).
struct LastRead
{
    std::uint64_t connection = 0;
    std::int64_t read = 0;
};
thread_local LastRead t_lastRead;

const Ice::IPConnectionInfo *IpOf(const Ice::ConnectionInfoPtr &info)
{
    for (Ice::ConnectionInfoPtr layer = info; layer; layer = layer->underlying) {
        if (const Ice::IPConnectionInfo *ip = dynamic_cast<const Ice::IPConnectionInfo *>(layer.get()))
            return ip;
    }
    return nullptr;
}

ZuOwnSockets::Ends EndsOf(const Ice::ConnectionInfoPtr &info)
{
    ZuOwnSockets::Ends ends;
    if (const Ice::IPConnectionInfo *ip = IpOf(info)) {
        ends.localAddress = ip->localAddress;
        ends.localPort = ip->localPort;
        ends.remoteAddress = ip->remoteAddress;
        ends.remotePort = ip->remotePort;
    }
    return ends;
}

IceUtil::Time Now()
{
    return IceUtil::Time::now(IceUtil::Time::Monotonic);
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

ZuBoundedConnection::ZuBoundedConnection(const std::weak_ptr<ZuConnectionRegistry> &registry,
                                         const Ice::ConnectionInfoPtr &info, std::int64_t heldBytes,
                                         int lifetimeSeconds)
    : m_registry(registry)
    , m_id(NextId++)
    , m_peer(IpOf(info) ? IpOf(info)->remoteAddress + ":" + std::to_string(IpOf(info)->remotePort) : std::string())
    , m_address(IpOf(info) ? IpOf(info)->remoteAddress : std::string())
    , m_adapterName(info->adapterName)
    , m_ends(EndsOf(info))
    , m_bound(heldBytes)
    , m_plain(Ice::TCPConnectionInfoPtr::dynamicCast(info))
    , m_opened(Now())
    , m_lives(lifetimeSeconds > 0)
    , m_end(m_opened + IceUtil::Time::seconds(lifetimeSeconds))
    , m_lastActivity(m_opened)
{
}

void ZuBoundedConnection::detach()
{
    std::int64_t held = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
        m_connection = nullptr;
        held = m_held.exchange(0);
    }
    if (const std::shared_ptr<ZuConnectionRegistry> registry = m_registry.lock())
        registry->remove(this, held);
}

void ZuBoundedConnection::stateChanged(Ice::Instrumentation::ConnectionState state)
{
    if (state != Ice::Instrumentation::ConnectionStateClosing && state != Ice::Instrumentation::ConnectionStateClosed)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closing = true;
    if (state == Ice::Instrumentation::ConnectionStateClosed)
        m_connection = nullptr;
}

void ZuBoundedConnection::failIfTimeIsUp() const
{
    if (m_lives && Now() >= m_end)
        throw Ice::ConnectionTimeoutException(__FILE__, __LINE__);
}

std::int64_t ZuBoundedConnection::heldLocked() const
{
    return (m_read - m_readHandedOver) + m_unseen + m_serving + m_unanswered;
}

std::string ZuBoundedConnection::boundPassed() const
{
    return "it made the server hold more than " + std::to_string(m_bound >> 20)
           + " MiB of its requests and of answers it did not take";
}

bool ZuBoundedConnection::passes()
{
    if (m_passed || heldLocked() <= m_bound)
        return false;
    m_passed = true;
    return true;
}

void ZuBoundedConnection::tell(std::int64_t delta)
{
    if (delta == 0)
        return;
    m_held += delta;
    if (const std::shared_ptr<ZuConnectionRegistry> registry = m_registry.lock())
        registry->changeHeld(delta);
}

void ZuBoundedConnection::receivedBytes(Ice::Int num)
{
    failIfTimeIsUp();
    bool passed = false;
    std::int64_t delta = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastActivity = Now();
        // A message begins when nothing else is under way (a header, heartbeats' included).
        if (m_read == m_readHandedOver && m_unseen == 0)
            m_arrivingSince = m_lastActivity;
        m_lastReport = m_lastActivity;
        m_handedOverSinceReport = false;
        m_reported += std::max<Ice::Int>(0, num);
        // What was unseen is reported now.
        const std::int64_t seen = std::min<std::int64_t>(m_unseen, std::max<Ice::Int>(0, num));
        m_unseen -= seen;
        delta -= seen;
        if (num != HeaderBytes && num > 0) {
            m_read += num;
            delta += num;
            passed = passes();
        }
        t_lastRead.connection = m_id;
        t_lastRead.read = m_read;
    }
    tell(delta);
    const std::shared_ptr<ZuConnectionRegistry> registry = m_registry.lock();
    if (registry && num == HeaderBytes)
        registry->messageBegun();
    if (passed) {
        if (registry)
            registry->report(*this, boundPassed());
        throw Ice::MemoryLimitException(__FILE__, __LINE__, "the peer does not take its answers");
    }
    if (delta > 0 && registry && !registry->withinBudget(this))
        throw Ice::MemoryLimitException(__FILE__, __LINE__, "the server holds too much for its peers");
}

void ZuBoundedConnection::sentBytes(Ice::Int num)
{
    failIfTimeIsUp();
    std::int64_t delta = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastActivity = Now();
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
        delta = m_unanswered - before;
    }
    tell(delta);
}

std::int64_t ZuBoundedConnection::readMark() const
{
    return t_lastRead.connection == m_id ? t_lastRead.read : -1;
}

void ZuBoundedConnection::handedOver(const Ice::ConnectionPtr &connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_calls;
    m_lastActivity = Now();
    m_handedOverSinceReport = true;
    if (!m_closing && !m_connection)
        m_connection = connection;
}

std::int64_t ZuBoundedConnection::serving(std::int64_t mark)
{
    std::int64_t moved = 0;
    std::int64_t delta = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (mark > m_readHandedOver) {
            moved = std::min(mark, m_read) - m_readHandedOver;
            m_readHandedOver += moved;
            m_serving += moved + MessageOverheadBytes;
            delta += MessageOverheadBytes;
        }
        // A whole message was read: nothing of it is unseen any more.
        delta -= m_unseen;
        m_unseen = 0;
    }
    tell(delta);
    return moved;
}

void ZuBoundedConnection::finished(std::int64_t servedBytes)
{
    std::int64_t delta = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_calls;
        m_lastActivity = Now();
        if (servedBytes > 0) {
            delta = -std::min(m_serving, servedBytes + MessageOverheadBytes);
            m_serving += delta;
        }
    }
    tell(delta);
}

bool ZuBoundedConnection::answered(std::int64_t wireBytes, std::int64_t *answer)
{
    bool passed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *answer = m_nextAnswer++;
        m_answers.push_back(Answer{*answer, wireBytes, false});
        m_unanswered += wireBytes + MessageOverheadBytes;
        passed = passes();
    }
    tell(wireBytes + MessageOverheadBytes);
    return passed;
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

std::int64_t ZuBoundedConnection::queuedThrough() const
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
        if (m_barrierUnderWay || m_closing || !m_connection || m_unanswered <= m_bound / 2)
            return;
        through = queuedThrough();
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
    std::int64_t delta = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_barrierUnderWay = false;
        const std::int64_t before = m_unanswered;
        while (!m_answers.empty() && m_answers.front().number <= through) {
            m_unanswered -= m_answers.front().left + MessageOverheadBytes;
            m_answers.pop_front();
        }
        delta = m_unanswered - before;
    }
    tell(delta);
}

void ZuBoundedConnection::barrierFailed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_barrierUnderWay = false;
}

bool ZuBoundedConnection::mayHoldUnseen(const IceUtil::Time &now) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_plain && !m_closing && !m_cutting && !m_handedOverSinceReport
           && now - m_lastReport > IceUtil::Time::milliSeconds(20);
}

void ZuBoundedConnection::setReadByOwner(std::int64_t read)
{
    std::int64_t delta = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closing || read < 0)
            return;
        const std::int64_t unseen = std::max<std::int64_t>(0, read - m_reported);
        delta = unseen - m_unseen;
        m_unseen = unseen;
    }
    tell(delta);
}

ZuBoundedConnection::Verdict ZuBoundedConnection::verdict(const IceUtil::Time &now, int idleSeconds) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closing || m_cutting)
        return Verdict::Keep;
    if (m_lives && now >= m_end)
        return Verdict::LifeOver;
    // While a call runs, or waits to run, the connection is neither silent nor stuck.
    if (m_calls > 0)
        return Verdict::Keep;
    const IceUtil::Time bound = IceUtil::Time::seconds(idleSeconds);
    if (m_read > m_readHandedOver || m_unseen > 0)
        return now - m_arrivingSince > bound ? Verdict::MessageStuck : Verdict::Keep;
    if (m_unanswered > 0)
        return Verdict::Keep;
    return now - m_lastActivity > bound + bound / 2 ? Verdict::Silent : Verdict::Keep;
}

bool ZuBoundedConnection::beginCut()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closing || m_cutting)
        return false;
    m_cutting = true;
    return true;
}

bool ZuBoundedConnection::cutting() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cutting;
}

std::unique_lock<std::mutex> ZuBoundedConnection::holdOpen()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_closing)
        lock.unlock();
    return lock;
}

} // namespace zuicebounds
