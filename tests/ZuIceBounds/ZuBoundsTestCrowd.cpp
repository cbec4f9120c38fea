/*
 * Plays a crowd of TCP or TLS peers against one port, all driven by a single thread. Run first
 * tries to open each stranger once and sends its opening, then polls them together to send, notice
 * closed connections and reopen where the plan says so. Between Start and Stop the strangers
 * belong to that thread, and Stop joins it before it closes the sockets. WaitUntilAllOpened lets
 * another thread wait for the end of the first round.
 */
#include "ZuBoundsTestCrowd.h"

#include "ZuBoundsTestPeer.h"

#include <QDeadlineTimer>

#include <poll.h>

namespace zuboundstest {

struct ZuBoundsTestCrowd::Stranger
{
    ZuBoundsTestPeer peer;
    // 0 when the plan uses the honest address.
    quint32 address = 0;
    // What is left to send of the opening or the repeated message.
    QByteArray pending;
    // How many bytes of pending have gone out; the message is done when this reaches its size.
    int sent = 0;
    bool open = false;
    // When the repeated message may go again (with everyMs).
    QDeadlineTimer next;
};

ZuBoundsTestCrowd::ZuBoundsTestCrowd(const Plan &plan)
    : m_plan(plan)
{
    // Peers share the addresses in turn: with 3 addresses, peers 0 to 3 get offsets 0, 1, 2, 0.
    // qMax prevents a division by zero.
    for (int p = 0; p < plan.peers; ++p) {
        m_strangers.push_back(std::make_unique<Stranger>());
        m_strangers.back()->address =
            plan.honestAddress ? 0 : Address(plan.firstAddress + p % qMax(1, plan.addresses));
    }
}

ZuBoundsTestCrowd::~ZuBoundsTestCrowd()
{
    Stop();
}

quint32 ZuBoundsTestCrowd::Address(int index)
{
    return (127u << 24) | (quint32(1 + index / 250) << 8) | quint32(1 + index % 250);
}

void ZuBoundsTestCrowd::Start()
{
    m_thread = std::thread([this] { Run(); });
}

void ZuBoundsTestCrowd::Stop()
{
    // Set before the join, or Run would never end. A second call, such as the destructor's, finds
    // nothing to join.
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    for (const std::unique_ptr<Stranger> &stranger : m_strangers)
        stranger->peer.Close();
}

bool ZuBoundsTestCrowd::WaitUntilAllOpened(int ms) const
{
    // Counts attempts, so a stranger that failed to open counts too. False means the time ran out.
    std::unique_lock<std::mutex> lock(m_firstRoundMutex);
    return m_firstRoundMoved.wait_for(lock, std::chrono::milliseconds(ms),
                                      [this] { return m_firstRound >= m_plan.peers; });
}

bool ZuBoundsTestCrowd::Open(Stranger &stranger)
{
    stranger.open = false;
    // A connection the server's kernel does not answer (while the server pauses taking any) is
    // given up after a second and made again at the next turn, as a crowd's would be: waiting
    // out the handshake's resends would hold every other stranger of the crowd for up to a minute.
    if (!stranger.peer.Open(m_plan.port, m_plan.receiveBuffer, m_plan.v6 ? 0 : stranger.address, m_plan.v6,
                            ConnectMs))
        return false;
    if (m_plan.tls && !stranger.peer.StartTls(5000)) {
        stranger.peer.Close();
        return false;
    }
    stranger.open = true;
    stranger.pending = m_plan.opening.isEmpty() ? m_plan.repeated : m_plan.opening;
    stranger.sent = 0;
    ++m_opened;
    return true;
}

void ZuBoundsTestCrowd::Run()
{
    // Everyone once, before anything else.
    for (const std::unique_ptr<Stranger> &stranger : m_strangers) {
        if (m_stopping)
            return;
        if (Open(*stranger) && !stranger->pending.isEmpty()) {
            // Counted as sent whatever the result; a broken connection shows up in the poll below.
            stranger->peer.Send(stranger->pending, QDeadlineTimer(5000));
            stranger->sent = stranger->pending.size();
        }
        {
            const std::lock_guard<std::mutex> lock(m_firstRoundMutex);
            ++m_firstRound;
        }
        m_firstRoundMoved.notify_all();
    }
    std::vector<pollfd> ready(m_strangers.size());
    while (!m_stopping) {
        for (std::size_t s = 0; s < m_strangers.size(); ++s) {
            Stranger &stranger = *m_strangers[s];
            short events = POLLRDHUP;
            // POLLOUT is asked for only when there is something to send. An idle socket is nearly
            // always writable, and poll would return at once every time.
            if (stranger.open
                && (stranger.sent < stranger.pending.size() || (!m_plan.repeated.isEmpty() && stranger.next.hasExpired())))
                events |= POLLOUT;
            if (m_plan.reads || m_plan.tls)
                events |= POLLIN;
            // poll skips negative descriptors, so closed strangers keep their place and the
            // indexes still match.
            ready[s] = pollfd{stranger.open ? stranger.peer.Descriptor() : -1, events, 0};
        }
        ::poll(ready.data(), nfds_t(ready.size()), 10);
        for (std::size_t s = 0; s < m_strangers.size() && !m_stopping; ++s) {
            Stranger &stranger = *m_strangers[s];
            if (!stranger.open) {
                if (m_plan.reopen)
                    Open(stranger);
                continue;
            }
            const short got = ready[s].revents;
            bool closed = (got & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
            if (!closed && (got & POLLIN) && (m_plan.reads || m_plan.tls))
                closed = stranger.peer.FarSideClosed();
            if (!closed && (got & POLLOUT)) {
                // A default QDeadlineTimer has already expired, so the first repeat goes without
                // waiting for everyMs.
                if (stranger.sent >= stranger.pending.size() && !m_plan.repeated.isEmpty()
                    && stranger.next.hasExpired()) {
                    stranger.pending = m_plan.repeated;
                    stranger.sent = 0;
                    stranger.next = QDeadlineTimer(m_plan.everyMs);
                }
                if (stranger.sent < stranger.pending.size()) {
                    // A TLS write goes whole; a TCP one as far as the socket takes it.
                    const QByteArray rest = stranger.pending.mid(stranger.sent);
                    if (m_plan.tls) {
                        closed = !stranger.peer.Send(rest, QDeadlineTimer(1000));
                        stranger.sent = stranger.pending.size();
                    } else {
                        // At most 256 KiB a turn, so that one large message does not hold up the
                        // others.
                        const long sent = stranger.peer.SendSome(rest.left(256 * 1024));
                        closed = sent < 0;
                        stranger.sent += int(qMax(0L, sent));
                    }
                    if (stranger.sent >= stranger.pending.size() && stranger.pending == m_plan.repeated)
                        ++m_repeated;
                }
            }
            if (closed) {
                ++m_closed;
                stranger.peer.Close();
                stranger.open = false;
                if (m_plan.reopen)
                    Open(stranger);
            }
        }
    }
}

} // namespace zuboundstest
