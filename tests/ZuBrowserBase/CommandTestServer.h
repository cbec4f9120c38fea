#pragma once

#include "FCommandDealer.h"
#include "FTcpServerMgr.h"
#include "ZuTestSupport.h"

#include <memory>

// A command server (FTcpServerMgr) on a free loopback port for the life of the object, or on port
// when one is given; the dealer goes to the server once it runs. The server must be told its port
// up front, and another program (a client's own end, another test) may take a port picked free
// before the server binds it: a free port that turns out taken is replaced by another, three
// times in all (zutest::StartOnFreePorts).
class CommandTestServer
{
public:
    explicit CommandTestServer(std::unique_ptr<FCommandDealer> dealer, int workers = 2, int port = 0)
        : m_port(port)
    {
        const auto start = [&](int candidate) {
            m_port = candidate;
            if (candidate == 0)
                return false;
            return FTcpServerMgr::instance().CreateServer(m_port, dealer.get(), workers);
        };
        if (port)
            m_running = start(port);
        else
            m_running = zutest::StartOnFreePorts(1, [&](const QList<quint16> &ports) { return start(ports.first()); });
        if (m_running)
            dealer.release();
    }
    ~CommandTestServer()
    {
        if (m_running)
            FTcpServerMgr::instance().DestroyServer(m_port);
    }
    CommandTestServer(const CommandTestServer &) = delete;
    CommandTestServer &operator=(const CommandTestServer &) = delete;

    bool isRunning() const { return m_running; }
    int port() const { return m_port; }
    int connectCount() const { return FTcpServerMgr::instance().GetConnectCount(m_port); }

private:
    int m_port;
    bool m_running = false;
};
