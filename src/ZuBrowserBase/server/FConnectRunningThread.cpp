/*
 * Turns socket descriptors into served connections inside the worker's own event loop. Dispatch
 * counts the descriptor and emits a signal, which crosses into the worker thread and runs
 * CreateConnect there; the container it builds stays in the map until DeleteMe brings
 * RemoveConnect.
 */
#include "FConnectRunningThread.h"
#include "FTcpDealer.h"
#include "FTcpDealerContainer.h"

FConnectRunningThread::FConnectRunningThread(std::unique_ptr<FTcpDealer> prototype)
    : m_prototype(std::move(prototype))
{
    moveToThread(this);
    connect(this, &FConnectRunningThread::hasNewConnect, this, &FConnectRunningThread::CreateConnect);
}

FConnectRunningThread::~FConnectRunningThread()
{
    // The thread uses the map and the prototype, so it must have ended before the members are
    // destroyed.
    quit();
    wait();
}

int FConnectRunningThread::ConnectCount() const
{
    return m_count;
}

void FConnectRunningThread::Dispatch(int socketDescriptor)
{
    // Counted before the worker has set the connection up, so a burst of connections still spreads
    // over the workers.
    ++m_count;
    emit hasNewConnect(socketDescriptor);
}

void FConnectRunningThread::CreateConnect(int socketDescriptor)
{
    auto container = std::make_unique<FTcpDealerContainer>(
        socketDescriptor, std::unique_ptr<FTcpDealer>(m_prototype->Clone()));
    if (!container->IsOpen()) {
        --m_count;
        return;
    }
    // Queued because the container emits DeleteMe from its own code: a direct call would destroy
    // it while that code still runs.
    connect(container.get(), &FTcpDealerContainer::DeleteMe, this, &FConnectRunningThread::RemoveConnect,
            Qt::QueuedConnection);
    FTcpDealerContainer *key = container.get();
    m_connections.emplace(key, std::move(container));
}

void FConnectRunningThread::RemoveConnect(FTcpDealerContainer *connectThread)
{
    // Only a connection still held is destroyed, so a repeated report frees nothing twice.
    if (m_connections.erase(connectThread) > 0)
        --m_count;
}

void FConnectRunningThread::run()
{
    exec();
    m_count -= int(m_connections.size());
    m_connections.clear();
}
