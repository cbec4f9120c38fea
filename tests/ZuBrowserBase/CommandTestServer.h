#pragma once

#include "FCommandDealer.h"
#include "FTcpServerMgr.h"
#include "ZuTestSupport.h"

#include <memory>

// A command server (FTcpServerMgr) on a free loopback port for the life of the object; the
// dealer goes to the server once it runs.
class CommandTestServer
{
public:
    explicit CommandTestServer(std::unique_ptr<FCommandDealer> dealer, int workers = 2, int port = 0)
        : m_port(port ? port : zutest::FreePort())
    {
        m_running = FTcpServerMgr::instance().CreateServer(m_port, dealer.get(), workers);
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
