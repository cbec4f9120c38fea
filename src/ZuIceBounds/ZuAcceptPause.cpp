#include "ZuAcceptPause.h"

#include "ZuConnectionCaps.h"
#include "ZuOwnSockets.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace zuicebounds {

namespace {

// Drops every packet: on a listening socket, every new connection's, and the end of every
// handshake under way, so that no connection is made while it is on.
sock_filter DropAll[] = {
    BPF_STMT(BPF_RET | BPF_K, 0),
};

// The port descriptor listens on when it is a listening TCP socket, else -1.
int ListeningPort(int descriptor)
{
    int listening = 0;
    int protocol = 0;
    socklen_t size = sizeof listening;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening)
        return -1;
    size = sizeof protocol;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PROTOCOL, &protocol, &size) != 0 || protocol != IPPROTO_TCP)
        return -1;
    return ZuOwnSockets::localPort(descriptor);
}

} // namespace

ZuAcceptPause::ZuAcceptPause(int limit, int queue, int files)
    : m_limit(limit)
    , m_queue(std::max(1, queue))
    , m_files(std::max(0, files))
{
}

ZuAcceptPause::~ZuAcceptPause()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_holding)
        filterLocked(false);
}

void ZuAcceptPause::setLogger(const Ice::LoggerPtr &logger)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logger = logger;
}

int ZuAcceptPause::holdAt() const
{
    // Each listening socket may still hand over its queue (and one more); the server's calls open
    // a file each.
    const int listeners = std::max(2, m_listeners.load());
    return m_limit - listeners * (m_queue + 1) - m_files - 4;
}

int ZuAcceptPause::releaseAt() const
{
    return holdAt() - std::max(4, m_limit / 32);
}

bool ZuAcceptPause::accepted(int localPort)
{
    if (m_limit <= 0 || localPort <= 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (std::find(m_ports.begin(), m_ports.end(), localPort) == m_ports.end()) {
            m_ports.push_back(localPort);
            m_listeners = int(m_ports.size());
        }
    }
    if (m_holding)
        return false;
    // The descriptor the process would get next: the lowest free one.
    const int next = ::eventfd(0, EFD_CLOEXEC);
    if (next >= 0) {
        ::close(next);
        if (next < holdAt())
            return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_holding)
        return false;
    filterLocked(true);
    m_holding = true;
    m_since = std::chrono::steady_clock::now();
    noteLocked(next >= 0 ? next : m_limit);
    return true;
}

int ZuAcceptPause::check()
{
    if (!m_holding)
        return 0;
    const int open = ZuConnectionCaps::openDescriptors();
    const bool over = std::chrono::steady_clock::now() - m_since.load() >= std::chrono::milliseconds(MaxHoldMs);
    if ((open <= 0 || open > releaseAt()) && !over)
        return CheckMs + open / 500;
    std::lock_guard<std::mutex> lock(m_mutex);
    filterLocked(false);
    m_holding = false;
    m_heldMsUnwritten += std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                               - m_since.load())
                             .count();
    return 0;
}

void ZuAcceptPause::filterLocked(bool on)
{
    const sock_fprog program{static_cast<unsigned short>(sizeof DropAll / sizeof DropAll[0]), DropAll};
    const auto ours = [this](int port) { return std::find(m_ports.begin(), m_ports.end(), port) != m_ports.end(); };
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    const int own = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        const int descriptor = std::atoi(entry->d_name);
        if (descriptor == own)
            continue;
        if (!on) {
            // Off every socket of those ports: a connection made in the instant the filter went on
            // got it from its listening socket, and would hear nothing while it has it.
            const int unused = 0;
            if (ours(ZuOwnSockets::localPort(descriptor)))
                ::setsockopt(descriptor, SOL_SOCKET, SO_DETACH_FILTER, &unused, sizeof unused);
            continue;
        }
        if (!ours(ListeningPort(descriptor)))
            continue;
        // Through a duplicate: the socket checked is the socket filtered, even if the number is
        // closed and given to another in between.
        const int socket = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (socket < 0)
            continue;
        if (ours(ListeningPort(socket)))
            ::setsockopt(socket, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
        ::close(socket);
    }
    ::closedir(folder);
}

void ZuAcceptPause::noteLocked(int next)
{
    ++m_heldUnwritten;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastLine < std::chrono::seconds(1))
        return;
    m_lastLine = now;
    const std::string line = "new connections held back " + std::to_string(m_heldUnwritten)
        + " time(s) since the last such line (" + std::to_string(m_heldMsUnwritten)
        + " ms in all before this time): descriptors ran short (the next would have been number "
        + std::to_string(next) + " of " + std::to_string(m_limit)
        + "), with connections closed or refused waiting for Ice's threads to close them";
    m_heldUnwritten = 0;
    m_heldMsUnwritten = 0;
    if (m_logger)
        m_logger->warning(line);
}

} // namespace zuicebounds
