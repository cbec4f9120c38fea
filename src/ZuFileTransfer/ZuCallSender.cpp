/*
 * One worker thread drains a queue that Post fills; the mutex guards the queue and the stop flag,
 * and no call runs while it is held.
 */
#include "ZuCallSender.h"

namespace zuft {

ZuCallSender::~ZuCallSender()
{
    Stop();
}

void ZuCallSender::Post(Call call)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _calls.push_back(std::move(call));
    if (!_thread.joinable()) {
        // Still true after an earlier Stop; left so, the new thread would return at once.
        _stopping = false;
        _thread = std::thread([this] { run(); });
    }
    _posted.notify_one();
}

void ZuCallSender::Stop()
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
    // Joined without the mutex, which the worker must retake to see _stopping.
    _thread.join();
    _thread = std::thread();
    for (const Call &call : left)
        call(false);
}

void ZuCallSender::run()
{
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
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
