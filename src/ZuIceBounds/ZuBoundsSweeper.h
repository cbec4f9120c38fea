#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zuicebounds {

// The thread that does a server's bounds' own work, off Ice's threads: cuts as soon as they are
// asked for (wake), and every SweepMs what the time bounds, the log and the heap need.
class ZuBoundsSweeper
{
public:
    ZuBoundsSweeper(const std::function<void()> &cut, const std::function<void()> &sweep);
    // Stops the thread and waits for it (unless called on it).
    ~ZuBoundsSweeper();
    ZuBoundsSweeper(const ZuBoundsSweeper &) = delete;
    ZuBoundsSweeper &operator=(const ZuBoundsSweeper &) = delete;

    // Cuts wait: the thread comes at once.
    void wake();

    // A message trickled in is cut within the idle bound and this.
    static constexpr int SweepMs = 200;

private:
    void run();

    const std::function<void()> m_cut;
    const std::function<void()> m_sweep;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_woken = false;
    std::thread m_thread;
};

} // namespace zuicebounds
