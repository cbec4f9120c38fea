#pragma once

#include "zubrowserbase_global.h"

#include <QMutex>

#include <memory>
#include <vector>

class FConnectService;
class FTcpDealer;

// The process-wide registry of command server ports. Services are made and destroyed in a thread
// that runs an event loop (it listens and hands connections to the workers); they live until
// DestroyServer, until the application object is destroyed, or until process exit.
class ZUBROWSERBASE_EXPORT FTcpServerMgr
{
public:
    static FTcpServerMgr &instance();

    FTcpServerMgr(const FTcpServerMgr &) = delete;
    FTcpServerMgr &operator=(const FTcpServerMgr &) = delete;

    // Listens on port (all addresses) with threadCount workers. On success the service has taken
    // dealer (a heap object the caller must not use afterwards) and true is returned. When a
    // service for the port exists already, or the port cannot be listened on, nothing is
    // registered, no worker keeps running and false is returned: dealer is then still the
    // caller's.
    bool CreateServer(int port, FTcpDealer *dealer, int threadCount);
    // Stops the service of port and ends its workers with their connections; false when there
    // is none.
    bool DestroyServer(int port);
    // -1 when no service has this port; otherwise its number of connections.
    int GetConnectCount(int port) const;

protected:
    FTcpServerMgr();
    ~FTcpServerMgr();

    FConnectService *FindServiceByPort(int port);
    const FConnectService *FindServiceByPort(int port) const;

private:
    static void DestroyServers();

    mutable QMutex m_mutex;
    std::vector<std::unique_ptr<FConnectService>> m_services;
};
