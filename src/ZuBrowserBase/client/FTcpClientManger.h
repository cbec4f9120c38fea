#pragma once

#include "zubrowserbase_global.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class FTcpClient;

// The process-wide registry of named command clients. A client is made by the first
// GetTcpClient of its name, in the calling thread (which must run an event loop: the GUI
// thread), and lives until the application object is destroyed, or until process exit when
// there is none.
class ZUBROWSERBASE_EXPORT FTcpClientManger : public QObject
{
    Q_OBJECT

public:
    static FTcpClientManger *instance();
    // The client registered under name (compared exactly), made on its first request; never null.
    static FTcpClient *GetTcpClient(const QString &name);

protected:
    FTcpClientManger();
    ~FTcpClientManger() override;

private:
    struct ClientDeleter
    {
        void operator()(FTcpClient *client) const;
    };

    static void DestroyClients();

    QMutex m_mutex;
    std::map<QString, std::unique_ptr<FTcpClient, ClientDeleter>> m_clients;
};
