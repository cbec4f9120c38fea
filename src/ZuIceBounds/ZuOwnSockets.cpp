#include "ZuOwnSockets.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <sys/ioctl.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace zuicebounds {

namespace {

// An address and port in one form for IPv4 and IPv6 (an IPv4 address as its mapped IPv6 form).
struct Point
{
    unsigned char address[16] = {};
    int port = -1;

    bool operator==(const Point &other) const
    {
        return port == other.port && std::memcmp(address, other.address, sizeof address) == 0;
    }
};

bool PointOf(const std::string &text, int port, Point *point)
{
    point->port = port;
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        point->address[10] = 0xff;
        point->address[11] = 0xff;
        std::memcpy(point->address + 12, &v4, 4);
        return true;
    }
    // Ice may write a scope after the address ("fe80::1%eth0").
    return inet_pton(AF_INET6, text.substr(0, text.find('%')).c_str(), point->address) == 1;
}

bool PointOf(const sockaddr_storage &socket, Point *point)
{
    if (socket.ss_family == AF_INET) {
        const sockaddr_in &v4 = reinterpret_cast<const sockaddr_in &>(socket);
        point->address[10] = 0xff;
        point->address[11] = 0xff;
        std::memcpy(point->address + 12, &v4.sin_addr, 4);
        point->port = ntohs(v4.sin_port);
        return true;
    }
    if (socket.ss_family == AF_INET6) {
        const sockaddr_in6 &v6 = reinterpret_cast<const sockaddr_in6 &>(socket);
        std::memcpy(point->address, &v6.sin6_addr, 16);
        point->port = ntohs(v6.sin6_port);
        return true;
    }
    return false;
}

} // namespace

void ZuOwnSockets::find(const std::vector<Ends> &ends, const std::function<void(std::size_t, int)> &found)
{
    std::vector<std::pair<Point, Point>> wanted(ends.size());
    std::size_t left = 0;
    for (std::size_t e = 0; e < ends.size(); ++e) {
        if (PointOf(ends[e].localAddress, ends[e].localPort, &wanted[e].first)
            && PointOf(ends[e].remoteAddress, ends[e].remotePort, &wanted[e].second))
            ++left;
        else
            wanted[e].first.port = -2;
    }
    if (left == 0)
        return;
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    const int own = ::dirfd(folder);
    while (left > 0) {
        const dirent *entry = ::readdir(folder);
        if (!entry)
            break;
        char *end = nullptr;
        const long descriptor = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || descriptor == own)
            continue;
        const int fd = int(descriptor);
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        Point local;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0 || !PointOf(address, &local))
            continue;
        bool portWanted = false;
        for (const auto &points : wanted)
            portWanted = portWanted || points.first.port == local.port;
        if (!portWanted)
            continue;
        length = sizeof address;
        Point remote;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0 || !PointOf(address, &remote))
            continue;
        for (std::size_t e = 0; e < wanted.size(); ++e) {
            if (wanted[e].first == local && wanted[e].second == remote) {
                found(e, fd);
                wanted[e].first.port = -2;
                --left;
                break;
            }
        }
    }
    ::closedir(folder);
}

int ZuOwnSockets::cut(const std::vector<Ends> &ends)
{
    int cut = 0;
    find(ends, [&cut](std::size_t, int fd) {
        ::shutdown(fd, SHUT_RDWR);
        ++cut;
    });
    return cut;
}

std::vector<std::int64_t> ZuOwnSockets::readByOwner(const std::vector<Ends> &ends)
{
    std::vector<std::int64_t> read(ends.size(), -1);
    find(ends, [&read](std::size_t e, int fd) {
        tcp_info info{};
        socklen_t length = sizeof info;
        int waiting = 0;
        if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0
            && length >= offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received
            && ::ioctl(fd, SIOCINQ, &waiting) == 0)
            read[e] = std::int64_t(info.tcpi_bytes_received) - waiting;
    });
    return read;
}

} // namespace zuicebounds
