/*
 * Keeps many TCP connections to one loopback port turning over from a single thread, with epoll
 * telling which of them moved. A peer goes from Connect through the end of its handshake to Drop,
 * and straight back to Connect. The peers belong to the thread alone; other threads share only the
 * atomic counters and the stop flag with it. Stop must join the thread before the object goes,
 * which the destructor sees to.
 */
#include "ZuBoundsTestFlood.h"

#include "ZuBoundsTestCrowd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace zuboundstest {

namespace {

// A descriptor of -1 marks a peer with no socket. Epoll keeps pointers to these objects, so the
// vector holding them must not be resized while the loop runs.
struct Peer
{
    int descriptor = -1;
    quint32 address = 0;
    bool connected = false;
};

void Drop(int epoll, Peer &peer, bool reset)
{
    if (peer.descriptor < 0)
        return;
    ::epoll_ctl(epoll, EPOLL_CTL_DEL, peer.descriptor, nullptr);
    if (reset) {
        // Lingering for zero seconds makes close() send a reset instead of the orderly end of a
        // connection.
        const linger now{1, 0};
        ::setsockopt(peer.descriptor, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
    ::close(peer.descriptor);
    peer.descriptor = -1;
    peer.connected = false;
}

bool Connect(int epoll, Peer &peer, quint16 port)
{
    peer.descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (peer.descriptor < 0)
        return false;
    // Puts off the choice of a local port until connect(), when the destination is known, so that
    // bind() does not reserve one for each socket.
    const int one = 1;
    ::setsockopt(peer.descriptor, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(peer.address);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    epoll_event wanted{};
    wanted.events = EPOLLOUT | EPOLLIN | EPOLLRDHUP;
    wanted.data.ptr = &peer;
    // A non-blocking connect() normally reports EINPROGRESS. On a real failure the descriptor goes
    // back to -1, and Run tries again on its next turn.
    if (::bind(peer.descriptor, reinterpret_cast<const sockaddr *>(&from), sizeof from) != 0
        || (::connect(peer.descriptor, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0 && errno != EINPROGRESS)
        || ::epoll_ctl(epoll, EPOLL_CTL_ADD, peer.descriptor, &wanted) != 0) {
        ::close(peer.descriptor);
        peer.descriptor = -1;
        return false;
    }
    return true;
}

} // namespace

ZuBoundsTestFlood::ZuBoundsTestFlood(const Plan &plan)
    : m_plan(plan)
{
}

ZuBoundsTestFlood::~ZuBoundsTestFlood()
{
    Stop();
}

// Meant to be called once: m_stopping is never cleared, and assigning to a thread that is still
// joinable terminates the program.
void ZuBoundsTestFlood::Start()
{
    m_thread = std::thread([this] { Run(); });
}

void ZuBoundsTestFlood::Stop()
{
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
}

void ZuBoundsTestFlood::Run()
{
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll < 0)
        return;
    std::vector<Peer> peers(std::size_t(qMax(0, m_plan.peers)));
    // With 5 peers and 2 addresses the indexes are 0, 1, 0, 1, 0.
    for (std::size_t p = 0; p < peers.size(); ++p)
        peers[p].address = ZuBoundsTestCrowd::Address(int(p % std::size_t(qMax(1, m_plan.addresses))));
    std::vector<epoll_event> events(512);
    while (!m_stopping) {
        // Those that could not open (a port or a descriptor short for a moment) try again here.
        for (Peer &peer : peers) {
            if (peer.descriptor < 0)
                Connect(epoll, peer, m_plan.port);
        }
        // The 10 ms limit lets the loop notice m_stopping and retry unopened peers even when no
        // socket stirs.
        const int count = ::epoll_wait(epoll, events.data(), int(events.size()), 10);
        for (int e = 0; e < count; ++e) {
            Peer &peer = *static_cast<Peer *>(events[std::size_t(e)].data.ptr);
            const quint32 got = events[std::size_t(e)].events;
            if (peer.descriptor < 0)
                continue;
            if (!peer.connected) {
                // SO_ERROR holds the outcome of the non-blocking connect: 0 once it succeeded.
                int failure = 0;
                socklen_t size = sizeof failure;
                ::getsockopt(peer.descriptor, SOL_SOCKET, SO_ERROR, &failure, &size);
                if (failure != 0 || !(got & EPOLLOUT)) {
                    Drop(epoll, peer, false);
                    Connect(epoll, peer, m_plan.port);
                    continue;
                }
                peer.connected = true;
                ++m_connected;
                if (m_plan.mode == Mode::Reset) {
                    Drop(epoll, peer, true);
                    Connect(epoll, peer, m_plan.port);
                    continue;
                }
                // EPOLLOUT has to go: a connected idle socket is nearly always writable, and epoll
                // would wake the loop without pause.
                epoll_event wanted{};
                wanted.events = EPOLLIN | EPOLLRDHUP;
                wanted.data.ptr = &peer;
                ::epoll_ctl(epoll, EPOLL_CTL_MOD, peer.descriptor, &wanted);
                continue;
            }
            // A silent peer reads what the server says (its greeting) and waits for its close.
            char buffer[4096];
            long read = 0;
            do
                read = ::recv(peer.descriptor, buffer, sizeof buffer, 0);
            while (read > 0);
            if (read == 0 || (got & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) || (read < 0 && errno != EAGAIN)) {
                ++m_closed;
                Drop(epoll, peer, false);
                Connect(epoll, peer, m_plan.port);
            }
        }
    }
    // These closes are the crowd's own and so are not added to m_closed.
    for (Peer &peer : peers)
        Drop(epoll, peer, false);
    ::close(epoll);
}

} // namespace zuboundstest
