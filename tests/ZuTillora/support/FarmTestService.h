#pragma once

#include "FarmTestData.h"
#include "TestGlacierClient.h"
#include "ZuTestCerts.h"
#include "ZuTestGlacierRouter.h"
#include "ZuTestOdbc.h"
#include "ZuTilloraServer.h"
#include "ZuTilloraClient.h"

#include <Ice/Communicator.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

// The farm service as a host runs it, on loopback: a farm database file (FarmTestData) reached
// through the SQLite ODBC driver registered as "SQL SERVER", a server made by
// ZuServerClientCreator::CreateServer from the four connection texts, and a glacier2router in
// front of it, set up as the server expects its router: it reaches the verifier and the session
// manager on the server's SSL port with its own certificate (router_*.pem, "CN=ZuTilloraRouter"),
// sends heartbeats there every 2.5 s (the server closes a router connection silent for
// RouterSilence seconds) and takes the server's calls over SSL. Clients come from
// ZuServerClientCreator::CreateClient; peers are test clients
// whose callback object records what is relayed to them. The current folder holds the IceSSL
// files while the service lives.
class FarmTestService
{
public:
    // How long the server lets a router connection stay silent, in seconds: more than two of the
    // test router's heartbeat periods.
    static const int RouterSilence = 6;

    FarmTestService();
    ~FarmTestService();
    FarmTestService(const FarmTestService &) = delete;
    FarmTestService &operator=(const FarmTestService &) = delete;

    // Everything; false with the reason in error.
    bool Start(QString *error);
    // Makes and starts the server again on the same ports (after StopServer).
    bool StartServer(QString *error);
    // Deletes the server.
    void StopServer();

    FarmTestData &Data() { return m_data; }
    const FarmTestData &Data() const { return m_data; }
    tillora::ZuTilloraServer *Server() const { return m_server.get(); }
    zutest::ZuTestGlacierRouter &Router() { return m_router; }
    long ServerTcpPort() const { return m_ports.value(0); }
    long ServerUdpPort() const { return m_ports.value(1); }
    long ServerSslPort() const { return m_ports.value(2); }
    // The settings of a farm router in front of the server at sslPort (0: the service's server).
    zutest::ZuTestGlacierRouter::Settings RouterSettings(long sslPort = 0) const;
    QString CertsPath() const { return m_certs ? m_certs->CertsPath() : QString(); }

    // The four texts of the server's database.
    QString SqlHost() const { return QStringLiteral("farm-host"); }
    QString DatabaseName() const { return m_data.Path(); }

    // A farm client of routerPort (0: the service's router) with a time-out of timeout ms, not
    // connected yet.
    std::unique_ptr<tillora::ZuITilloraClient> Client(const QString &login, const QString &password,
                                                      quint16 routerPort = 0, int timeout = 5000) const;
    // The same, connected; null when initialize fails.
    std::unique_ptr<tillora::ZuITilloraClient> Connected(const FarmTestData::User &user, quint16 routerPort = 0) const;
    // A test client with a recording callback object, connected; null when initialize fails.
    std::unique_ptr<TestGlacierClient> Peer(const FarmTestData::User &user, quint16 routerPort = 0) const;

    // A communicator of the test's own with IceSSL, presenting the certificate pair
    // "<pair>_pub.pem" / "<pair>_priv.pem" of the service's folder ("" for none); the caller
    // destroys it.
    Ice::CommunicatorPtr Communicator(const std::string &pair) const;

    static tillora::ZuTilloraClient *AsClient(tillora::ZuITilloraClient *client);

private:
    std::unique_ptr<zutest::ZuTestCertsFolder> m_certs;
    zutest::ZuTestOdbcDrivers m_odbc;
    QTemporaryDir m_dir;
    FarmTestData m_data;
    QList<quint16> m_ports;
    std::unique_ptr<tillora::ZuTilloraServer> m_server;
    zutest::ZuTestGlacierRouter m_router;
};
