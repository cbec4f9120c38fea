#include "ZuSocketCutter.h"

#include <Ice/Ice.h>

#include <unordered_set>

namespace zuicebounds {

void ZuSocketCutter::add(const ZuBoundedConnectionPtr &victim, bool tellPeer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_victims.push_back(Victim{victim, tellPeer});
}

bool ZuSocketCutter::pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_victims.empty();
}

void ZuSocketCutter::run(const std::function<std::vector<ZuBoundedConnectionPtr>()> &unknown)
{
    std::vector<Victim> victims;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        victims.swap(m_victims);
    }
    std::vector<ZuBoundedConnectionPtr> lookUp;
    for (const Victim &entry : victims) {
        const ZuBoundedConnectionPtr &victim = entry.connection;
        // One Ice has handed something of over is closed through Ice, at once. Told first, Ice
        // writes its close message now when none of the connection's calls runs (after the
        // answers already queued, so a peer that reads it has all of them), and takes no request
        // after it; it would then wait for the peer to close its end, which a crowd can hold off
        // for as long as it sends, so the connection is closed at once all the same.
        if (const Ice::ConnectionPtr handle = victim->handle()) {
            if (entry.tellPeer)
                handle->close(Ice::ConnectionCloseGracefully);
            handle->close(Ice::ConnectionCloseForcefully);
            continue;
        }
        if (!ZuOwnSockets::cut(victim->descriptor(), victim->ends()))
            lookUp.push_back(victim);
    }
    if (lookUp.empty())
        return;
    // One pass finds the victims and every other connection not known yet.
    std::vector<ZuBoundedConnectionPtr> wanted = lookUp;
    std::unordered_set<std::uint64_t> victimIds;
    for (const ZuBoundedConnectionPtr &victim : lookUp)
        victimIds.insert(victim->id());
    for (const ZuBoundedConnectionPtr &other : unknown()) {
        if (victimIds.count(other->id()) == 0)
            wanted.push_back(other);
    }
    std::vector<ZuOwnSockets::Ends> ends;
    ends.reserve(wanted.size());
    for (const ZuBoundedConnectionPtr &connection : wanted)
        ends.push_back(connection->ends());
    ZuOwnSockets::find(ends, [&wanted](std::size_t index, int descriptor) { wanted[index]->setDescriptor(descriptor); });
    for (const ZuBoundedConnectionPtr &victim : lookUp)
        ZuOwnSockets::cut(victim->descriptor(), victim->ends());
}

} // namespace zuicebounds
