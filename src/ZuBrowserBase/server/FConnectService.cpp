/*
 * Accepts connections on one port and spreads them over worker threads. The server's own thread
 * only picks a worker by its current count and hands it the raw descriptor; reading, writing and
 * closing then happen in that worker.
 */
#include "FConnectService.h"
#include "FConnectRunningThread.h"
#include "FTcpDealer.h"

#include <QTcpSocket>

namespace {

constexpr int MaxPendingConnections = 54321;

} // namespace

FConnectService::FConnectService(int port, const FTcpDealer &dealer, int threadCount)
    : m_port(port)
{
    setMaxPendingConnections(MaxPendingConnections);
    for (int i = 0; i < threadCount; ++i) {
        m_workers.push_back(std::make_unique<FConnectRunningThread>(std::unique_ptr<FTcpDealer>(dealer.Clone())));
        m_workers.back()->start(QThread::InheritPriority);
    }
    if (!listen(QHostAddress::Any, quint16(port)))
        qWarning("FConnectService: cannot listen on port %d: %s", port, qPrintable(errorString()));
}

FConnectService::~FConnectService()
{
    close();
    // Destroying a worker waits for its thread, so this blocks until the workers have ended one
    // after another.
    m_workers.clear();
}

int FConnectService::Port() const
{
    return m_port;
}

int FConnectService::ConnectCount() const
{
    int count = 0;
    for (const auto &worker : m_workers)
        count += worker->ConnectCount();
    return count;
}

void FConnectService::incomingConnection(qintptr socketDescriptor)
{
    FConnectRunningThread *chosen = nullptr;
    int fewest = 9999999;
    for (const auto &worker : m_workers) {
        const int count = worker->ConnectCount();
        // The strict comparison keeps the earlier worker on a tie: counts of 3, 1, 1 choose the
        // second.
        if (count < fewest) {
            fewest = count;
            chosen = worker.get();
        }
    }
    if (chosen) {
        chosen->Dispatch(int(socketDescriptor));
        return;
    }
    // Without a worker nothing owns the descriptor; a temporary socket adopts it so that abort can
    // close it.
    QTcpSocket orphan;
    if (orphan.setSocketDescriptor(socketDescriptor))
        orphan.abort();
}
