/*
 * Post queues work for one worker thread, started on demand, and Stop joins it before giving up
 * what is left; run takes calls from the front and releases the mutex while each executes.
 */
#include "ZuCallThread.h"

#include <system_error>

namespace zuft {

ZuCallThread::~ZuCallThread()
{
    Stop();
}

void ZuCallThread::Post(Call call)
{
    std::unique_lock<std::mutex> lock(_mutex);
    if (!_thread.joinable()) {
        _stopping = false;
        try {
            _thread = std::thread([this] { run(); });
        } catch (const std::system_error &) {
            // Released first, so that a call which posts again from here does not lock the mutex
            // twice.
            lock.unlock();
            call(false);
            return;
        }
    }
    _calls.push_back(std::move(call));
    _posted.notify_one();
}

void ZuCallThread::Stop()
{
    std::deque<Call> left;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_thread.joinable())
            return;
        _stopping = true;
        left.swap(_calls);
        _posted.notify_one();
    }
    _thread.join();
    for (const Call &call : left)
        call(false);
}

void ZuCallThread::run()
{
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        // The predicate is tested before sleeping, so a Post made while a call ran is not missed.
        _posted.wait(lock, [this] { return _stopping || !_calls.empty(); });
        if (_stopping)
            return;
        const Call call = std::move(_calls.front());
        _calls.pop_front();
        lock.unlock();
        call(true);
        lock.lock();
    }
}

} // namespace zuft
