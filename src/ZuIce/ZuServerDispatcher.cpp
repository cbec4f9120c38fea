#include "ZuServerDispatcher.h"

#include <Ice/Ice.h>

#include <algorithm>

namespace zuice {

ZuServerDispatcher::ZuServerDispatcher(int workers)
    : m_queueMax(static_cast<std::size_t>(std::max(1, workers)) * QueuedPerWorker)
{
    for (int i = 0; i < std::max(1, workers); ++i)
        m_workers.emplace_back([this] { work(); });
}

ZuServerDispatcher::~ZuServerDispatcher()
{
    stop();
}

void ZuServerDispatcher::dispatch(const Ice::DispatcherCallPtr &call, const Ice::ConnectionPtr &connection)
{
    // Only an incoming connection has an adapter (the server makes no bidirectional calls).
    if (connection && connection->getAdapter()) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [this] { return m_stopping || m_calls.size() < m_queueMax; });
        if (!m_stopping) {
            m_calls.push_back(call);
            m_work.notify_one();
            return;
        }
    }
    run(call);
}

void ZuServerDispatcher::stop()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        workers.swap(m_workers);
    }
    m_work.notify_all();
    m_room.notify_all();
    for (std::thread &worker : workers) {
        // The last handle may go on a worker itself.
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach();
        else
            worker.join();
    }
}

void ZuServerDispatcher::work()
{
    for (;;) {
        Ice::DispatcherCallPtr call;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_work.wait(lock, [this] { return m_stopping || !m_calls.empty(); });
            // What was handed over runs, stopping or not: Ice counts on every call to run.
            if (m_calls.empty())
                return;
            call = m_calls.front();
            m_calls.pop_front();
        }
        m_room.notify_one();
        run(call);
    }
}

void ZuServerDispatcher::run(const Ice::DispatcherCallPtr &call)
{
    try {
        call->run();
    } catch (const std::exception &) {
        // Ice reports what a request throws to its caller; nothing is left to do here.
    }
}

} // namespace zuice
