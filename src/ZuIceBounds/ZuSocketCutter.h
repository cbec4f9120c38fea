#pragma once

#include <string>
#include <vector>

namespace zuicebounds {

// Ends TCP connections of this process that are known only by their addresses: each socket whose
// two ends are those given is shut down in both directions, so that its owner (Ice) reads the end
// of the stream and closes the connection as if the peer had gone. For a connection the server
// holds no handle of (one that has sent no whole request yet).
//
// A socket is found by its ends among the process's descriptors, in one pass for all the ends
// given. While a connection is open no other socket has the same two ends, so a socket found is
// the connection's own; the caller makes sure the connection has not begun to close (its
// descriptor could then be another socket's by the time it is shut down).
class ZuSocketCutter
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
};

} // namespace zuicebounds
