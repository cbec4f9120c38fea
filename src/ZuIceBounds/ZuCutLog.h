#pragma once

#include <Ice/Logger.h>
#include <IceUtil/Time.h>

#include <array>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zuicebounds {

// The server's log lines about the connections it closes, a few a second at most however many
// go: for each reason, the first connection closed in a second gets its line, "closed the
// connection from <peer> to <where>: <why>"; the others of that second are counted, and the next
// line for that reason (or, once the second is over, a line of its own) tells how many, and from
// which addresses most (NamedAddresses of them; those of the first MaxAddresses addresses seen in
// the second are counted, the others only said to be there).
class ZuCutLog
{
public:
    enum class Reason {
        // The caps on connections (one address, all together).
        Caps,
        // What the server holds for its peers: the connection's own bound or the server's budget.
        Held,
        // A message, or a TLS handshake, that did not arrive within the idle bound.
        Time,
        Count
    };

    // The communicator's logger; Ice's process logger when none is given.
    void setLogger(const Ice::LoggerPtr &logger);
    // address: the peer's address as the caps count it (ZuPeerAddress).
    void report(Reason reason, const std::string &peer, const std::string &address, const std::string &where,
                const std::string &why);
    // Writes the count of what the last second left out, for each reason whose second is over.
    void flush();

    // The window in which one line is written for each reason.
    static constexpr int WindowMs = 1000;
    static constexpr int NamedAddresses = 3;
    static constexpr int MaxAddresses = 64;

private:
    struct Window
    {
        IceUtil::Time opened;
        int leftOut = 0;
        std::string why;
        // The addresses of those left out, in the order first seen, with how many of each; and
        // whether others came past MaxAddresses.
        std::vector<std::pair<std::string, int>> addresses;
        bool moreAddresses = false;
    };
    // The line about what window left out; empties it.
    static std::string leftOutLocked(Window &window);

    void write(const std::string &line);

    std::mutex m_mutex;
    Ice::LoggerPtr m_logger;
    std::array<Window, std::size_t(Reason::Count)> m_windows;
};

} // namespace zuicebounds
