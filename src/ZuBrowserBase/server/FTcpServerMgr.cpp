/*
 * Keeps the running services in a list guarded by a mutex and looks them up by port. The lock
 * covers the list alone: services are built and destroyed outside it, because starting and above
 * all joining worker threads can take long. FindServiceByPort takes no lock itself, so its callers
 * must hold it.
 */
#include "FTcpServerMgr.h"
#include "FConnectService.h"
#include "FTcpDealer.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <algorithm>

FTcpServerMgr::FTcpServerMgr()
{
    // Services own threads and sockets: they go while the application object still exists.
    if (QCoreApplication::instance())
        qAddPostRoutine(&FTcpServerMgr::DestroyServers);
}

FTcpServerMgr::~FTcpServerMgr() = default;

FTcpServerMgr &FTcpServerMgr::instance()
{
    static FTcpServerMgr manager;
    return manager;
}

bool FTcpServerMgr::CreateServer(int port, FTcpDealer *dealer, int threadCount)
{
    if (!dealer)
        return false;
    {
        QMutexLocker locker(&m_mutex);
        if (FindServiceByPort(port))
            return false;
    }
    auto service = std::make_unique<FConnectService>(port, *dealer, threadCount);
    // Returning here destroys the local service, which ends the workers its constructor started.
    if (!service->isListening())
        return false;
    // The service works on clones, so the original is no longer needed; deleting it only after
    // success leaves it with the caller on failure.
    delete dealer;

    QMutexLocker locker(&m_mutex);
    m_services.push_back(std::move(service));
    return true;
}

bool FTcpServerMgr::DestroyServer(int port)
{
    std::unique_ptr<FConnectService> service;
    {
        QMutexLocker locker(&m_mutex);
        const auto it = std::find_if(m_services.begin(), m_services.end(),
                                     [port](const auto &s) { return s->Port() == port; });
        if (it == m_services.end())
            return false;
        // Moved out under the lock but destroyed on return, after the lock is released: a worker
        // still calling GetConnectCount would otherwise wait for the mutex while this thread waits
        // for the worker.
        service = std::move(*it);
        m_services.erase(it);
    }
    return true;
}

int FTcpServerMgr::GetConnectCount(int port) const
{
    QMutexLocker locker(&m_mutex);
    // The lock is held while counting, so the service cannot be removed from the list and
    // destroyed meanwhile.
    const FConnectService *service = FindServiceByPort(port);
    return service ? service->ConnectCount() : -1;
}

FConnectService *FTcpServerMgr::FindServiceByPort(int port)
{
    return const_cast<FConnectService *>(static_cast<const FTcpServerMgr *>(this)->FindServiceByPort(port));
}

const FConnectService *FTcpServerMgr::FindServiceByPort(int port) const
{
    for (const auto &service : m_services) {
        if (service->Port() == port)
            return service.get();
    }
    return nullptr;
}

void FTcpServerMgr::DestroyServers()
{
    FTcpServerMgr &manager = instance();
    // Takes over the whole list, so that the services are destroyed after the unlock, as in
    // DestroyServer.
    decltype(manager.m_services) services;
    QMutexLocker locker(&manager.m_mutex);
    services.swap(manager.m_services);
    locker.unlock();
}
