#include "ZuDispatchPlaces.h"

namespace zuicebounds {

ZuDispatchPlaces::ZuDispatchPlaces(int places, std::int64_t waitingBytes, int waitingMs)
    : m_free(places)
    , m_atOnce(places < 1)
    , m_waitingBound(waitingBytes)
    , m_waitingAge(waitingMs)
{
}

void ZuDispatchPlaces::run(const CallPtr &call)
{
    if (m_atOnce) {
        runOne(call);
        return;
    }
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Calls wait only while every place is taken: whoever frees one takes the next waiting.
        if (m_free == 0) {
            const std::int64_t bytes = call->waitingBytes();
            const auto now = std::chrono::steady_clock::now();
            if (m_waitingBytes + bytes > m_waitingBound
                || (!m_waiting.empty() && now - m_waiting.front().since >= m_waitingAge)) {
                lock.unlock();
                runOne(call);
                return;
            }
            m_waiting.push_back(Waiting{call, now});
            m_waitingBytes += bytes;
            return;
        }
        --m_free;
    }
    CallPtr next = call;
    while (next) {
        runOne(next);
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_waiting.empty()) {
            ++m_free;
            next = nullptr;
        } else {
            next = m_waiting.front().call;
            m_waiting.pop_front();
            m_waitingBytes -= next->waitingBytes();
        }
    }
}

void ZuDispatchPlaces::runOne(const Ice::DispatcherCallPtr &call)
{
    try {
        call->run();
    } catch (const std::exception &) {
        // Ice reports what a request throws to its caller; nothing is left to do here.
    }
}

} // namespace zuicebounds
