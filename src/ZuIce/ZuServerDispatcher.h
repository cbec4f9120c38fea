#pragma once

#include "zuice_global.h"

#include <Ice/Dispatcher.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zuice {

// The dispatcher of a server communicator. The requests that arrive on connections to the
// server's adapters run on workers of their own, so that Ice's thread pool only reads and hands
// over: while every worker waits on a slow call (a database that is locked, say), the server
// still reads its connections, and a peer's heartbeats count although no thread could answer
// them. At most a bounded number of requests wait for a worker; beyond that the Ice thread that
// read one waits for room, so a flood of requests holds up reading, as without a dispatcher, and
// takes no more memory. While reading is held up that way nothing a peer sends is read, its
// heartbeats neither: whoever judges a peer's silence hears of it (setReadingHeldListener).
//
// The requests of the adapters named by runAtOnce (an echo service, say, whose answers take
// microseconds) never wait: they run on the Ice thread that read them, so that strangers calling
// there neither take a place in the queue nor wait behind the slow calls. Everything else
// (answers to the server's own calls, connection callbacks of its outgoing connections) runs at
// once too, so a worker that waits for an answer never waits for a worker.
class ZUICE_EXPORT ZuServerDispatcher : public Ice::Dispatcher
{
public:
    // Called with true once an Ice thread has to wait for room in the queue, and with false once
    // no thread waits any more and the queue has drained to half (or at stop): calls alternate,
    // beginning with true, and never overlap.
    typedef std::function<void(bool held)> ReadingHeldListener;

    // workers: how many requests run at once (at least 1).
    explicit ZuServerDispatcher(int workers);
    ZuServerDispatcher(const ZuServerDispatcher &) = delete;
    ZuServerDispatcher &operator=(const ZuServerDispatcher &) = delete;
    ~ZuServerDispatcher() override;

    void dispatch(const Ice::DispatcherCallPtr &call, const Ice::ConnectionPtr &connection) override;

    // The requests of the adapter named adapterName run at once, without a worker. Set before the
    // adapter serves.
    void runAtOnce(const std::string &adapterName);
    void setReadingHeldListener(const ReadingHeldListener &listener);

    // Runs what waits and ends the workers; a call that comes later runs at once. The server calls
    // it once its communicator is destroyed (which waits for the running requests).
    void stop();

    // How many requests may wait for a worker, per worker.
    static const int QueuedPerWorker = 16;

private:
    void work();
    bool hasRoom() const { return m_stopping || m_calls.size() < m_queueMax; }
    // Tells the listener whether reading is held up now, if that changed since it was last told.
    void reportReadingHeld();
    static void run(const Ice::DispatcherCallPtr &call);

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_room;
    std::deque<Ice::DispatcherCallPtr> m_calls;
    std::vector<std::thread> m_workers;
    std::set<std::string> m_atOnce;
    const std::size_t m_queueMax;
    bool m_stopping = false;
    // Ice threads waiting for room, and whether reading counts as held up.
    int m_waiting = 0;
    bool m_held = false;

    // Taken while the listener is told, so that what it hears follows the changes in order.
    std::mutex m_reportMutex;
    ReadingHeldListener m_listener;
    bool m_heldReported = false;
};

typedef IceUtil::Handle<ZuServerDispatcher> ZuServerDispatcherPtr;

} // namespace zuice
