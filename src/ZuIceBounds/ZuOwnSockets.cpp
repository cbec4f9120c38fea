/*
 * Finds and shuts down this process's TCP sockets by comparing their local and remote ends, as the
 * kernel reports them, with ends the caller gives. Both forms of assign bring addresses to the
 * same 16-byte form, which lets an address given as text match a socket's. find goes through the
 * open descriptors and reports matches; cut checks the ends again before it acts, since a
 * descriptor found earlier may by then mean another socket. Nothing is kept between calls.
 */
#include "ZuOwnSockets.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace zuicebounds {

namespace {

struct EndsHash
{
    // Mixes in just the fields operator== compares, so equal ends get equal hashes; the lookup in
    // find depends on that.
    std::size_t operator()(const ZuOwnSockets::Ends &ends) const
    {
        // FNV-1a over both ends.
        std::size_t hash = 1469598103934665603ULL;
        const auto mix = [&hash](const ZuOwnSockets::Point &point) {
            for (unsigned char byte : point.address)
                hash = (hash ^ byte) * 1099511628211ULL;
            hash = (hash ^ std::size_t(point.port)) * 1099511628211ULL;
        };
        mix(ends.local);
        mix(ends.remote);
        return hash;
    }
};

} // namespace

bool ZuOwnSockets::Point::operator==(const Point &other) const
{
    return port == other.port && std::memcmp(address, other.address, sizeof address) == 0;
}

bool ZuOwnSockets::Point::assign(const std::string &text, int newPort)
{
    std::memset(address, 0, sizeof address);
    // Set before parsing, so a text that fails leaves port -1, and valid() refuses ends made with
    // it.
    port = -1;
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        // Ten zero bytes, two of 0xff, then the four IPv4 bytes: the form in which a dual-stack
        // IPv6 socket reports an IPv4 peer, so both kinds of socket compare equal.
        address[10] = 0xff;
        address[11] = 0xff;
        std::memcpy(address + 12, &v4, 4);
    } else if (inet_pton(AF_INET6, text.substr(0, text.find('%')).c_str(), address) != 1) {
        return false;
    }
    port = newPort;
    return true;
}

bool ZuOwnSockets::Point::assign(const sockaddr *socket)
{
    std::memset(address, 0, sizeof address);
    port = -1;
    if (socket->sa_family == AF_INET) {
        const sockaddr_in *v4 = reinterpret_cast<const sockaddr_in *>(socket);
        address[10] = 0xff;
        address[11] = 0xff;
        std::memcpy(address + 12, &v4->sin_addr, 4);
        port = ntohs(v4->sin_port);
        return true;
    }
    if (socket->sa_family == AF_INET6) {
        const sockaddr_in6 *v6 = reinterpret_cast<const sockaddr_in6 *>(socket);
        std::memcpy(address, &v6->sin6_addr, 16);
        port = ntohs(v6->sin6_port);
        return true;
    }
    return false;
}

int ZuOwnSockets::localPort(int descriptor)
{
    sockaddr_storage local{};
    socklen_t size = sizeof local;
    Point point;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr *>(&local), &size) != 0
        || !point.assign(reinterpret_cast<const sockaddr *>(&local)))
        return -1;
    return point.port;
}

long long ZuOwnSockets::unreadBytes(int descriptor)
{
    // Counts what still waits in the kernel; bytes already read into a buffer of the process are
    // not included.
    int unread = 0;
    if (descriptor < 0 || ::ioctl(descriptor, FIONREAD, &unread) != 0 || unread < 0)
        return 0;
    return unread;
}

bool ZuOwnSockets::endsOf(int descriptor, Ends *ends)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr *>(&address), &length) != 0
        || !ends->local.assign(reinterpret_cast<const sockaddr *>(&address)))
        return false;
    // getsockname has overwritten length with the size of the address it returned; getpeername
    // must be told the whole buffer again.
    length = sizeof address;
    return ::getpeername(descriptor, reinterpret_cast<sockaddr *>(&address), &length) == 0
           && ends->remote.assign(reinterpret_cast<const sockaddr *>(&address));
}

void ZuOwnSockets::find(const std::vector<Ends> &wanted, const std::function<void(std::size_t, int)> &found)
{
    std::unordered_set<int> ports;
    std::unordered_map<Ends, std::size_t, EndsHash> left;
    for (std::size_t w = 0; w < wanted.size(); ++w) {
        if (!wanted[w].valid())
            continue;
        ports.insert(wanted[w].local.port);
        // emplace keeps the first index when the same ends are wanted twice, so found is not
        // called for the later one.
        left.emplace(wanted[w], w);
    }
    if (left.empty())
        return;
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    // The listing includes the descriptor opendir itself holds, which is skipped below, as are "."
    // and "..", where strtol finds no digits.
    const int own = ::dirfd(folder);
    while (!left.empty()) {
        const dirent *entry = ::readdir(folder);
        if (!entry)
            break;
        char *end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || number == own)
            continue;
        const int descriptor = int(number);
        // Most descriptors are no socket of the server's ports: one call tells.
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        Point local;
        if (::getsockname(descriptor, reinterpret_cast<sockaddr *>(&address), &length) != 0
            || !local.assign(reinterpret_cast<const sockaddr *>(&address)) || ports.count(local.port) == 0)
            continue;
        Ends ends;
        if (!endsOf(descriptor, &ends))
            continue;
        const auto match = left.find(ends);
        if (match == left.end())
            continue;
        const std::size_t index = match->second;
        // The index is copied first because erasing ends the iterator's validity. Once erased, a
        // second descriptor of the same socket matches nothing, and the pass stops early when no
        // ends are left.
        left.erase(match);
        found(index, descriptor);
    }
    ::closedir(folder);
}

bool ZuOwnSockets::cut(int descriptor, const Ends &ends)
{
    if (descriptor < 0 || !ends.valid())
        return false;
    // The duplicate holds the socket it was made from, whatever becomes of descriptor.
    const int own = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return false;
    Ends found;
    const bool same = endsOf(own, &found) && found == ends;
    // shutdown acts on the connection, which the duplicate shares with the original descriptor, so
    // the owner sees its end; closing the duplicate afterwards leaves the owner's descriptor open
    // for it to close.
    if (same)
        ::shutdown(own, SHUT_RDWR);
    ::close(own);
    return same;
}

} // namespace zuicebounds
