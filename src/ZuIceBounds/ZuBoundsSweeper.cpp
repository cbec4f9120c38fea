/*
 * A single thread sleeps until a wake, the next sweep or an earlier look at held connections, then
 * runs its callbacks. Wakes that come while it works merge into one further pass. Stopping skips
 * cuts still asked for.
 */
#include "ZuBoundsSweeper.h"

#include <algorithm>
#include <chrono>

namespace zuicebounds {

ZuBoundsSweeper::ZuBoundsSweeper(const std::function<void()> &cut, const std::function<void()> &sweep,
                                 const std::function<int()> &held)
    : m_cut(cut)
    , m_sweep(sweep)
    , m_held(held)
    , m_thread([this] { run(); })
{
}

ZuBoundsSweeper::~ZuBoundsSweeper()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void ZuBoundsSweeper::wake()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
    }
    m_wake.notify_one();
}

void ZuBoundsSweeper::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(SweepMs);
    int heldMs = 0;
    while (!m_stopping) {
        // With 150 ms left to the sweep and m_held answering 50, it wakes after 50 and calls
        // m_held alone.
        const auto until =
            heldMs > 0 ? std::min(next, std::chrono::steady_clock::now() + std::chrono::milliseconds(heldMs)) : next;
        m_wake.wait_until(lock, until, [this] { return m_stopping || m_woken; });
        if (m_stopping)
            break;
        const bool woken = m_woken;
        m_woken = false;
        // The callbacks run unlocked, so they may call wake themselves; m_woken, cleared before
        // them, keeps such a call for the next wait.
        lock.unlock();
        if (woken)
            m_cut();
        if (std::chrono::steady_clock::now() >= next) {
            m_sweep();
            m_cut();
            next = std::chrono::steady_clock::now() + std::chrono::milliseconds(SweepMs);
        }
        heldMs = m_held();
        lock.lock();
    }
}

} // namespace zuicebounds
