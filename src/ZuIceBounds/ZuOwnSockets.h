#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zuicebounds {

// TCP connections of this process known only by their addresses (the server holds no handle of a
// connection that has sent no whole request yet): each socket whose two ends are those given can
// be shut down in both directions, so that its owner (Ice) reads the end of the stream and closes
// the connection as if the peer had gone, or asked how many bytes its owner has read from it.
//
// Sockets are found by their ends among the process's descriptors, in one pass for all the ends
// given. While a connection is open no other socket has the same two ends, so a socket found is
// the connection's own; before shutting one down, the caller makes sure the connection has not
// begun to close (its descriptor could then be another socket's by the time it is shut down).
class ZuOwnSockets
{
public:
    struct Ends
    {
        std::string localAddress;
        int localPort = 0;
        std::string remoteAddress;
        int remotePort = 0;
    };

    // Shuts down the sockets with these ends; how many were found.
    static int cut(const std::vector<Ends> &ends);
    // For each of ends, the bytes the socket's owner has read from it (what it received less what
    // still waits in the system's buffer), or -1 when it is not found or cannot tell.
    static std::vector<std::int64_t> readByOwner(const std::vector<Ends> &ends);

private:
    // Calls found with the index of each of ends and its socket's descriptor, in one pass.
    static void find(const std::vector<Ends> &ends, const std::function<void(std::size_t, int)> &found);
};

} // namespace zuicebounds
