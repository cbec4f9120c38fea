#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct sockaddr;

namespace zuicebounds {

// The TCP sockets of this process, known by their two ends: Ice gives the server no handle of a
// connection that has not yet handed over a request, so a connection that must go is cut by
// shutting its socket down in both directions; its owner (Ice) then reads the end of the stream
// and closes the connection as if the peer had gone.
//
// A descriptor may be closed and its number given to another socket at any moment, since Ice
// closes a connection's socket before it tells anyone. A cut is therefore made through a duplicate
// of the descriptor: the socket whose ends are checked is the socket shut down, and while a
// connection lives no other socket has its two ends. A socket that no longer has them is left
// alone.
class ZuOwnSockets
{
public:
    // An address and port, an IPv4 address in its IPv4-mapped IPv6 form.
    struct Point
    {
        unsigned char address[16] = {};
        int port = -1;

        bool operator==(const Point &other) const;
        // From Ice's text of an address (perhaps with an IPv6 scope after "%") and a port.
        bool assign(const std::string &text, int port);
        // From a socket's address; false for a family other than IPv4 and IPv6.
        bool assign(const sockaddr *socket);
    };
    struct Ends
    {
        Point local;
        Point remote;

        bool operator==(const Ends &other) const { return local == other.local && remote == other.remote; }
        bool valid() const { return local.port >= 0 && remote.port >= 0; }
    };

    // The ends of the socket behind descriptor; false when it has none (no socket, not connected).
    static bool endsOf(int descriptor, Ends *ends);
    // The local port of the IPv4 or IPv6 socket behind descriptor, or -1.
    static int localPort(int descriptor);
    // How many bytes the socket behind descriptor has received that were not read yet; 0 when it
    // cannot say.
    static long long unreadBytes(int descriptor);
    // Calls found with the index of each of wanted and its socket's descriptor, in one pass over
    // the process's descriptors; those not found are not called.
    static void find(const std::vector<Ends> &wanted, const std::function<void(std::size_t, int)> &found);
    // Shuts down the socket behind descriptor when it has ends (see above); true when it did.
    static bool cut(int descriptor, const Ends &ends);
};

} // namespace zuicebounds
