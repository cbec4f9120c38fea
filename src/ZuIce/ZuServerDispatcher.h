#pragma once

#include "zuice_global.h"

#include <Ice/Dispatcher.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace zuice {

// The dispatcher of a server communicator. The requests that arrive on connections to the
// server's adapters run on workers of their own, so that Ice's thread pool only reads and hands
// over: while every worker waits on a slow call (a database that is locked, say), the server
// still reads its connections, and a peer's heartbeats count although no thread could answer
// them. At most a bounded number of requests wait for a worker; beyond that the Ice thread that
// read one waits for room, so a flood of requests holds up reading, as without a dispatcher, and
// takes no more memory. Everything else (answers to the server's own calls, connection
// callbacks of its outgoing connections) runs at once on the Ice thread that delivers it, so a
// worker that waits for an answer never waits for a worker.
class ZUICE_EXPORT ZuServerDispatcher : public Ice::Dispatcher
{
public:
    // workers: how many requests run at once (at least 1).
    explicit ZuServerDispatcher(int workers);
    ZuServerDispatcher(const ZuServerDispatcher &) = delete;
    ZuServerDispatcher &operator=(const ZuServerDispatcher &) = delete;
    ~ZuServerDispatcher() override;

    void dispatch(const Ice::DispatcherCallPtr &call, const Ice::ConnectionPtr &connection) override;

    // Runs what waits and ends the workers; a call that comes later runs at once. The server calls
    // it once its communicator is destroyed (which waits for the running requests).
    void stop();

    // How many requests may wait for a worker, per worker.
    static const int QueuedPerWorker = 16;

private:
    void work();
    static void run(const Ice::DispatcherCallPtr &call);

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_room;
    std::deque<Ice::DispatcherCallPtr> m_calls;
    std::vector<std::thread> m_workers;
    const std::size_t m_queueMax;
    bool m_stopping = false;
};

typedef IceUtil::Handle<ZuServerDispatcher> ZuServerDispatcherPtr;

} // namespace zuice
