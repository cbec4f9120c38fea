#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zuicebounds {

// The thread that does a server's bounds' own work, off Ice's threads: cuts as soon as they are
// asked for (wake), every SweepMs what the time bounds, the log and the heap need, and, while new
// connections are held back, whether they may come in again (held: in how many milliseconds to
// look again, 0 when they are not held back).
class ZuBoundsSweeper
{
public:
    ZuBoundsSweeper(const std::function<void()> &cut, const std::function<void()> &sweep,
                    const std::function<int()> &held);
    // Stops the thread and waits for it (unless called on it).
    ~ZuBoundsSweeper();
    ZuBoundsSweeper(const ZuBoundsSweeper &) = delete;
    ZuBoundsSweeper &operator=(const ZuBoundsSweeper &) = delete;

    // Cuts wait, or new connections are held back: the thread comes at once.
    void wake();

    // A message trickled in is cut within the idle bound and this.
    static constexpr int SweepMs = 200;

private:
    void run();

    const std::function<void()> m_cut;
    const std::function<void()> m_sweep;
    const std::function<int()> m_held;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_woken = false;
    std::thread m_thread;
};

} // namespace zuicebounds
