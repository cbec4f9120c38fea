#include "FarmTestService.h"

#include "ZuServerClientCreator.h"
#include "ZuTestSupport.h"

FarmTestService::FarmTestService() = default;

FarmTestService::~FarmTestService()
{
    m_router.Stop();
    m_server.reset();
}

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
    zutest::ZuTestGlacierRouter::Settings settings;
    settings.certsDir = m_certs->CertsPath();
    settings.serverPort = m_ports[0];
    return m_router.Start(settings, error);
}

bool FarmTestService::StartServer(QString *error)
{
    zuice::ZuISever *made = tillora::ZuServerClientCreator::CreateServer(
        "127.0.0.1", m_ports[0], m_ports[1], m_ports[2], 8, "127.0.0.1", 0, SqlHost(), DatabaseName(), QString(),
        QString());
    m_server.reset(dynamic_cast<tillora::ZuTilloraServer *>(made));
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

tillora::ZuTilloraClient *FarmTestService::AsClient(tillora::ZuITilloraClient *client)
{
    return dynamic_cast<tillora::ZuTilloraClient *>(client);
}
