#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zuboundstest {

class ZuBoundsTestPeer;

// Strangers' connections to one port, run by a thread of their own while the test serves an
// honest client: each opened from one of many loopback addresses, sending what the plan says and
// reading nothing (or everything, to see the far side close), and opened again as soon as the
// server closes it, when the plan says so.
class ZuBoundsTestCrowd
{
public:
    // How long a stranger's connection may take to be made before it is given up for this turn.
    static constexpr int ConnectMs = 1000;

    struct Plan
    {
        quint16 port = 0;
        int peers = 0;
        // How many addresses the peers come from (ZuBoundsTestCrowd::Address), in turn.
        int addresses = 1;
        int firstAddress = 0;
        // From 127.0.0.1, the honest clients' own address, instead.
        bool honestAddress = false;
        // Sent once a peer is open (and its TLS handshake done), whole.
        QByteArray opening;
        // Sent again and again after it, as fast as the socket takes it, or every everyMs once
        // sent whole.
        QByteArray repeated;
        int everyMs = 0;
        bool tls = false;
        // Opened again as soon as the server closes it.
        bool reopen = false;
        // Reads and drops what the server sends (else reads nothing: the server's close is seen
        // all the same).
        bool reads = false;
        int receiveBuffer = 0;
        // To ::1 instead, all from ::1.
        bool v6 = false;
    };

    explicit ZuBoundsTestCrowd(const Plan &plan);
    // Stops the crowd and closes its connections.
    ~ZuBoundsTestCrowd();
    ZuBoundsTestCrowd(const ZuBoundsTestCrowd &) = delete;
    ZuBoundsTestCrowd &operator=(const ZuBoundsTestCrowd &) = delete;

    void Start();
    // Stops the thread and closes every connection.
    void Stop();
    // Connections opened (again too), and those the server closed.
    int Opened() const { return m_opened.load(); }
    int Closed() const { return m_closed.load(); }
    // Repeated messages sent whole.
    int Repeated() const { return m_repeated.load(); }
    // Whether every peer has been opened once (and sent its opening); waits at most ms.
    bool WaitUntilAllOpened(int ms) const;

    // The index-th stranger's address, in the loopback range but never 127.0.0.1:
    // 127.0.(1 + index / 250).(1 + index % 250).
    static quint32 Address(int index);

private:
    struct Stranger;

    void Run();
    bool Open(Stranger &stranger);

    const Plan m_plan;
    std::vector<std::unique_ptr<Stranger>> m_strangers;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_opened{0};
    std::atomic<int> m_closed{0};
    std::atomic<int> m_repeated{0};
    // Strangers done with their first opening; WaitUntilAllOpened waits on m_firstRoundMoved.
    int m_firstRound = 0;
    mutable std::mutex m_firstRoundMutex;
    mutable std::condition_variable m_firstRoundMoved;
    std::thread m_thread;
};

} // namespace zuboundstest
