/*
 * One background thread polls a wake pipe, a listening socket and both ends of the relayed pairs,
 * and moves bytes between the ends. The constructor sets up the pipe and the listener before it
 * starts the thread, and returns early, with no thread and port 0, when a step fails. The
 * destructor writes to the pipe, joins the thread, which closes its own connections, and then
 * closes the listener and the pipe.
 */
#include "HoldFirstRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

int ConnectTo(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket >= 0 && ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return socket;
    if (socket >= 0)
        ::close(socket);
    return -1;
}

// Moves what one end has to the other; false once either end is done.
bool Pump(int from, int to)
{
    char bytes[16384];
    const ssize_t got = ::recv(from, bytes, sizeof bytes, 0);
    if (got <= 0)
        return false;
    for (ssize_t sent = 0; sent < got;) {
        // One send may take only part of the data: of 10000 bytes it may take 4000, and the next
        // pass sends the other 6000 from there. MSG_NOSIGNAL turns a write to a closed peer into
        // an error, where SIGPIPE would by default end the whole process.
        const ssize_t wrote = ::send(to, bytes + sent, size_t(got - sent), MSG_NOSIGNAL);
        if (wrote <= 0)
            return false;
        sent += wrote;
    }
    return true;
}

} // namespace

HoldFirstRelay::HoldFirstRelay(int targetPort) : m_targetPort(targetPort)
{
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    // The bind asked for port 0, so the kernel chose a free one, which getsockname put into
    // address.
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

HoldFirstRelay::~HoldFirstRelay()
{
    if (m_thread.joinable()) {
        const char stop = 0;
        (void)!::write(m_wake[1], &stop, 1);
        m_thread.join();
    }
    for (const int descriptor : {m_listener, m_wake[0], m_wake[1]}) {
        if (descriptor >= 0)
            ::close(descriptor);
    }
}

void HoldFirstRelay::run()
{
    int held = -1;
    // Pairs of relayed ends: client, server.
    std::vector<std::pair<int, int>> pairs;
    for (;;) {
        std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const auto &pair : pairs) {
            watched.push_back({pair.first, POLLIN, 0});
            watched.push_back({pair.second, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0)
            continue;
        if (watched[0].revents)
            break;
        if (watched[1].revents) {
            const int accepted = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted >= 0) {
                // The old value is 0 for the first connection alone. The count rises even when the
                // server then can't be reached.
                if (m_accepted++ == 0) {
                    // Kept out of pairs, so it is neither polled nor read and stays open until the
                    // loop ends.
                    held = accepted;
                } else if (const int server = ConnectTo(m_targetPort); server >= 0) {
                    pairs.emplace_back(accepted, server);
                } else {
                    ::close(accepted);
                }
            }
        }
        std::vector<std::pair<int, int>> open;
        for (std::size_t index = 0; index < pairs.size(); ++index) {
            const pollfd &client = watched[2 + 2 * index];
            const pollfd &server = watched[3 + 2 * index];
            const std::pair<int, int> &pair = pairs[index];
            // Either end finishing closes both, so no half-closed pair is kept. A hang-up or error
            // sets revents too, and Pump then finds it through recv.
            const bool alive = (!client.revents || Pump(pair.first, pair.second))
                               && (!server.revents || Pump(pair.second, pair.first));
            if (alive) {
                open.push_back(pair);
            } else {
                ::close(pair.first);
                ::close(pair.second);
            }
        }
        pairs.swap(open);
    }
    for (const auto &pair : pairs) {
        ::close(pair.first);
        ::close(pair.second);
    }
    if (held >= 0)
        ::close(held);
}
