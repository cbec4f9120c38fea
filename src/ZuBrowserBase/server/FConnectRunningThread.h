#pragma once

#include "zubrowserbase_global.h"

#include <QThread>

#include <atomic>
#include <map>
#include <memory>

class FTcpDealer;
class FTcpDealerContainer;

// One worker of a command server: a thread moved to itself whose event loop owns and serves
// its connections (FTcpDealerContainer), each with its own clone of the prototype dealer.
// The connection count is read by the listening thread to balance the load.
class ZUBROWSERBASE_EXPORT FConnectRunningThread : public QThread
{
    Q_OBJECT

public:
    // Takes ownership of prototype.
    explicit FConnectRunningThread(std::unique_ptr<FTcpDealer> prototype);
    // Ends the event loop and waits for it; the connections are destroyed in the worker's thread.
    ~FConnectRunningThread() override;

    // Connections served or handed over and not yet set up; safe from any thread.
    int ConnectCount() const;
    // Hands a connection to this worker (from the listening thread).
    void Dispatch(int socketDescriptor);

signals:
    void hasNewConnect(int socketDescriptor);

public slots:
    void CreateConnect(int socketDescriptor);
    void RemoveConnect(FTcpDealerContainer *connectThread);

protected:
    void run() override;

private:
    std::map<FTcpDealerContainer *, std::unique_ptr<FTcpDealerContainer>> m_connections;
    std::atomic<int> m_count{0};
    std::unique_ptr<FTcpDealer> m_prototype;
};
