/*
 * Brings up a farm server with a router in front of it and hands out clients that connect through
 * that router. Start builds the parts in the order they need each other: certificates, ODBC
 * driver, database file, ports, server, router. The three ports are chosen once and kept, so
 * StopServer followed by StartServer puts a new server where the running router already looks for
 * it. Clients and peers default to the service's own router, but a test can name another port.
 */
#include "FarmTestService.h"

#include "ZuIceRuntime.h"
#include "ZuServerClientCreator.h"
#include "ZuTestSupport.h"

#include <Ice/Ice.h>

FarmTestService::FarmTestService() = default;

// The router goes first, so it does not stay in front of a server that is being deleted. The
// certificate folder is the first member declared and is therefore destroyed last.
FarmTestService::~FarmTestService()
{
    m_router.Stop();
    m_server.reset();
}

// Stops at the first step that fails. The error pointer is written unchecked and must not be null.
bool FarmTestService::Start(QString *error)
{
    m_certs = std::make_unique<zutest::ZuTestCertsFolder>();
    if (!m_certs->IsValid()) {
        *error = m_certs->Error();
        return false;
    }
    if (!m_odbc.Install() || !m_odbc.HasSqlServer()) {
        *error = QStringLiteral("the SQLite ODBC driver (libsqliteodbc) is not installed");
        return false;
    }
    if (!m_data.Create(m_dir.filePath(QStringLiteral("farm.db")), error))
        return false;
    m_ports = zutest::FreePorts(3);
    if (!StartServer(error))
        return false;
    return m_router.Start(RouterSettings(), error);
}

// A sslPort of 0 selects the service's own server, so m_ports must be filled by then. Another
// value lets a test put a router in front of a different server.
zutest::ZuTestGlacierRouter::Settings FarmTestService::RouterSettings(long sslPort) const
{
    zutest::ZuTestGlacierRouter::Settings settings;
    settings.certsDir = CertsPath();
    settings.serverProtocol = QStringLiteral("ssl");
    settings.serverPort = static_cast<quint16>(sslPort ? sslPort : ServerSslPort());
    settings.certFile = QStringLiteral("router_pub.pem");
    settings.keyFile = QStringLiteral("router_priv.pem");
    // The set-up for a router on another machine: the server calls it over SSL too.
    settings.serverEndpoints = QStringLiteral("ssl -h 127.0.0.1");
    return settings;
}

bool FarmTestService::StartServer(QString *error)
{
    zuice::ZuISever *made = tillora::ZuServerClientCreator::CreateServer(
        "127.0.0.1", m_ports[0], m_ports[1], m_ports[2], 8, "127.0.0.1", 0, SqlHost(), DatabaseName(), QString(),
        QString());
    // The cast gives null when the factory returns null or another kind of server; the message
    // below then says "no server".
    m_server.reset(dynamic_cast<tillora::ZuTilloraServer *>(made));
    if (m_server)
        m_server->setRouterSilence(RouterSilence);
    // After a failed initialize the object stays in m_server, because its log supplies the error
    // text.
    if (m_server && m_server->initialize())
        return true;
    *error = QStringLiteral("the farm server did not start: ")
             + (m_server ? QString::fromStdString(m_server->getLog()) : QStringLiteral("no server"));
    return false;
}

void FarmTestService::StopServer()
{
    m_server.reset();
}

std::unique_ptr<tillora::ZuITilloraClient> FarmTestService::Client(const QString &login, const QString &password,
                                                                   quint16 routerPort, int timeout) const
{
    return std::unique_ptr<tillora::ZuITilloraClient>(tillora::ZuServerClientCreator::CreateClient(
        "127.0.0.1", routerPort ? routerPort : m_router.ClientPort(), login.toStdString(), password.toStdString(),
        10, zuice::DeliveryTwoway, timeout));
}

// Destroys the client when the login fails, so a non-null result is a connected client.
std::unique_ptr<tillora::ZuITilloraClient> FarmTestService::Connected(const FarmTestData::User &user,
                                                                      quint16 routerPort) const
{
    std::unique_ptr<tillora::ZuITilloraClient> client = Client(user.login, user.password, routerPort);
    if (!client->toIClient()->initialize())
        client.reset();
    return client;
}

std::unique_ptr<TestGlacierClient> FarmTestService::Peer(const FarmTestData::User &user, quint16 routerPort) const
{
    // A generous bound for the login: a router started a moment ago on a loaded machine may take
    // several seconds to create the session.
    auto peer = std::make_unique<TestGlacierClient>(routerPort ? routerPort : m_router.ClientPort(),
                                                    user.login.toStdString(), user.password.toStdString(), 30000);
    if (!peer->initialize())
        peer.reset();
    return peer;
}

Ice::CommunicatorPtr FarmTestService::Communicator(const std::string &pair) const
{
    Ice::InitializationData data;
    data.properties = Ice::createProperties();
    data.properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
    data.properties->setProperty("IceSSL.DefaultDir", CertsPath().toStdString());
    data.properties->setProperty("IceSSL.CAs", "cacert.pem");
    // With "router" this selects router_pub.pem and router_priv.pem. An empty pair sets neither
    // property, so no certificate is presented, while the CA file is set either way.
    if (!pair.empty()) {
        data.properties->setProperty("IceSSL.CertFile", pair + "_pub.pem");
        data.properties->setProperty("IceSSL.KeyFile", pair + "_priv.pem");
    }
    data.properties->setProperty("Ice.Warn.Connections", "0");
    // Has to precede Ice::initialize, which loads the plug-ins named in the properties.
    zuice::ZuIceRuntime::registerSslPlugin();
    return Ice::initialize(data);
}

// Null when the client is of another class. Ownership stays with the caller.
tillora::ZuTilloraClient *FarmTestService::AsClient(tillora::ZuITilloraClient *client)
{
    return dynamic_cast<tillora::ZuTilloraClient *>(client);
}
