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

void ZuServerDispatcher::runAtOnce(const std::string &adapterName)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_atOnce.insert(adapterName);
}

void ZuServerDispatcher::setReadingHeldListener(const ReadingHeldListener &listener)
{
    std::lock_guard<std::mutex> reporting(m_reportMutex);
    m_listener = listener;
}

void ZuServerDispatcher::dispatch(const Ice::DispatcherCallPtr &call, const Ice::ConnectionPtr &connection)
{
    // Only an incoming connection has an adapter (the server makes no bidirectional calls).
    const Ice::ObjectAdapterPtr adapter = connection ? connection->getAdapter() : nullptr;
    if (adapter) {
        const std::string adapterName = adapter->getName();
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_atOnce.count(adapterName) == 0) {
            if (!hasRoom()) {
                // This thread reads nothing until a worker frees room, and every other Ice thread
                // that gets here neither.
                const bool first = !m_held;
                m_held = true;
                ++m_waiting;
                if (first) {
                    lock.unlock();
                    reportReadingHeld();
                    lock.lock();
                }
                m_room.wait(lock, [this] { return hasRoom(); });
                --m_waiting;
            }
            if (!m_stopping) {
                m_calls.push_back(call);
                m_work.notify_one();
                return;
            }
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
        m_held = false;
        workers.swap(m_workers);
    }
    m_work.notify_all();
    m_room.notify_all();
    reportReadingHeld();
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
        bool resumed = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_work.wait(lock, [this] { return m_stopping || !m_calls.empty(); });
            // What was handed over runs, stopping or not: Ice counts on every call to run.
            if (m_calls.empty())
                return;
            call = m_calls.front();
            m_calls.pop_front();
            // Reading goes on once nobody waits, and counts as going on once the queue has drained
            // to half: a queue that stays about full would otherwise hold and release it at every
            // request.
            if (m_held && m_waiting == 0 && m_calls.size() <= m_queueMax / 2) {
                m_held = false;
                resumed = true;
            }
        }
        m_room.notify_one();
        if (resumed)
            reportReadingHeld();
        run(call);
    }
}

void ZuServerDispatcher::reportReadingHeld()
{
    std::lock_guard<std::mutex> reporting(m_reportMutex);
    bool held = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        held = m_held;
    }
    if (held == m_heldReported || !m_listener)
        return;
    m_heldReported = held;
    try {
        m_listener(held);
    } catch (const std::exception &) {
        // The listener's trouble is not the request's.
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
