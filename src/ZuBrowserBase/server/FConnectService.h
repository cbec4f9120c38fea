#pragma once

#include "zubrowserbase_global.h"

#include <QTcpServer>

#include <memory>
#include <vector>

class FConnectRunningThread;
class FTcpDealer;

// One listening port of a command server. Each accepted connection goes to the worker with the
// fewest connections (the earliest one on a tie), counted when handed over. With no workers a
// connection is closed at once.
class ZUBROWSERBASE_EXPORT FConnectService : public QTcpServer
{
    Q_OBJECT

public:
    // Starts threadCount workers, each with its own clone of dealer (which stays the caller's),
    // and listens on every address at port; isListening() tells whether that worked.
    FConnectService(int port, const FTcpDealer &dealer, int threadCount);
    // Stops listening and ends the workers with their connections.
    ~FConnectService() override;

    int Port() const;
    int ConnectCount() const;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    std::vector<std::unique_ptr<FConnectRunningThread>> m_workers;
    int m_port;
};
