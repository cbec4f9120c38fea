#pragma once

#include <Ice/Dispatcher.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>

namespace zuicebounds {

// Places for the calls of connections at work, on a server that runs its calls on Ice's own
// threads: at most one call per place runs at once, the others wait here, undispatched, in the
// order they came. An answer of a connection at work that finds no room waits for some on the
// thread that made it (ZuBoundedConnection::answered), on all the threads but one at most: a call
// that came while they all waited used to be run at once only to find no place left to wait, and
// was refused, which cost its peer the connection and the request. Here it waits for a place
// instead, and runs, on the thread that ended the call before it, as soon as one frees. The
// thread left over stays Ice's: it reads, writes and frees what those cut hold.
//
// What waits here is requests Ice has read whole: together they hold waitingBytes at most (a
// request and what Ice keeps beside it, Call::waitingBytes). A call is left to wait only while the
// oldest waiting has waited less than waitingMs: past that the places do not keep up (a crowd at
// work asking more than the server serves), and it runs at once, as without places, rather than
// wait behind a queue that grows for as long as the crowd asks; its answer is then taken if there
// is room for it. So a call waits about waitingMs and what the calls before it take, each at most
// its servant's work and ZuBoundsSettings::roomWaitMs.
class ZuDispatchPlaces
{
public:
    // A call that may wait for a place, and what it holds while it does.
    class Call : public Ice::DispatcherCall
    {
    public:
        virtual std::int64_t waitingBytes() const = 0;
    };
    typedef IceUtil::Handle<Call> CallPtr;

    // places below 1: every call runs at once.
    ZuDispatchPlaces(int places, std::int64_t waitingBytes, int waitingMs);
    ZuDispatchPlaces(const ZuDispatchPlaces &) = delete;
    ZuDispatchPlaces &operator=(const ZuDispatchPlaces &) = delete;

    // Runs call on this thread if a place is free (and then, keeping the place, those that wait
    // for one, until none does) or if no more may wait; else leaves it to wait for a place and
    // returns at once.
    void run(const CallPtr &call);

    // Runs call; what a call throws is its caller's (Ice reports it to the peer), none of ours.
    static void runOne(const Ice::DispatcherCallPtr &call);

private:
    struct Waiting
    {
        CallPtr call;
        std::chrono::steady_clock::time_point since;
    };

    std::mutex m_mutex;
    std::deque<Waiting> m_waiting;
    std::int64_t m_waitingBytes = 0;
    int m_free;
    const bool m_atOnce;
    const std::int64_t m_waitingBound;
    const std::chrono::milliseconds m_waitingAge;
};

} // namespace zuicebounds
