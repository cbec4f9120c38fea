/*
 * Creates clients on demand under one mutex and destroys them together through a Qt post routine,
 * which runs as the application object is destroyed.
 */
#include "FTcpClientManger.h"
#include "FTcpClient.h"

#include <QCoreApplication>
#include <QMutexLocker>

FTcpClientManger::FTcpClientManger()
{
    // Clients own timers and sockets: they go while the application object still exists.
    if (QCoreApplication::instance())
        qAddPostRoutine(&FTcpClientManger::DestroyClients);
}

FTcpClientManger::~FTcpClientManger() = default;

FTcpClientManger *FTcpClientManger::instance()
{
    static FTcpClientManger manager;
    return &manager;
}

FTcpClient *FTcpClientManger::GetTcpClient(const QString &name)
{
    FTcpClientManger *manager = instance();
    QMutexLocker locker(&manager->m_mutex);
    // A new name gets a null entry here, filled before the lock is released.
    auto &client = manager->m_clients[name];
    if (!client)
        client.reset(new FTcpClient);
    return client.get();
}

void FTcpClientManger::ClientDeleter::operator()(FTcpClient *client) const
{
    delete client;
}

void FTcpClientManger::DestroyClients()
{
    FTcpClientManger *manager = instance();
    // The clients are destroyed when this local map goes out of scope, after the mutex is
    // released.
    decltype(manager->m_clients) clients;
    {
        QMutexLocker locker(&manager->m_mutex);
        clients.swap(manager->m_clients);
    }
}
