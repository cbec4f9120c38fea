#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>

namespace zuboundstest {

// Strangers' connections to one port as fast as this machine opens them: many at once, each
// non-blocking from one of many loopback addresses (ZuBoundsTestCrowd::Address), on a thread of
// their own that waits on all of them together. Each opens again as soon as it ends: a silent one
// when the server closes it, a resetting one as soon as it is connected (it closes with a reset
// before the server has read anything of it).
class ZuBoundsTestFlood
{
public:
    enum class Mode { Silent, Reset };
    struct Plan
    {
        quint16 port = 0;
        int peers = 0;
        int addresses = 1;
        Mode mode = Mode::Silent;
    };

    explicit ZuBoundsTestFlood(const Plan &plan);
    // Stops the flood and closes its connections.
    ~ZuBoundsTestFlood();
    ZuBoundsTestFlood(const ZuBoundsTestFlood &) = delete;
    ZuBoundsTestFlood &operator=(const ZuBoundsTestFlood &) = delete;

    void Start();
    void Stop();
    // Connections made (the server's side accepted them or queued them), and those the server
    // closed.
    qint64 Connected() const { return m_connected.load(); }
    qint64 Closed() const { return m_closed.load(); }

private:
    void Run();

    const Plan m_plan;
    std::atomic<bool> m_stopping{false};
    std::atomic<qint64> m_connected{0};
    std::atomic<qint64> m_closed{0};
    std::thread m_thread;
};

} // namespace zuboundstest
