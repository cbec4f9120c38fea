/*
 * Assembles the farm server and the farm client from their parts and hands each to the caller as a
 * raw pointer. The server is built first, because the session manager and the login check are made
 * from its database holder; initGlacier then ties them to it. The SQL Server overload only makes
 * the database and goes through the same path.
 */
#include "ZuServerClientCreator.h"

#include "ZuDBSqlserver.h"
#include "ZuFarmLoginCheck.h"
#include "ZuFarmSessionManager.h"
#include "ZuTPermissionsVerifierI.h"
#include "ZuTilloraClient.h"
#include "ZuTilloraServer.h"

#include <memory>

namespace tillora {

namespace {

const char *const ServerName = "ZuTilloraServer";
const char *const RouterName = "ZuTilloraRouter";

} // namespace

std::vector<std::string> ZuServerClientCreator::LoopbackRouterAddresses()
{
    // IPv4 and IPv6 loopback are both listed, since a local router may connect over either.
    return {"127.0.0.1", "::1"};
}

std::string ZuServerClientCreator::RouterCertificateSubject()
{
    // Has to match the router's certificate: with another subject, a server using this default
    // refuses its router.
    return "CN=ZuTilloraRouter";
}

zuice::ZuISever *ZuServerClientCreator::CreateServer(const std::string &host, long tcpPort, long udpPort,
                                                     long sslPort, long poolMax, const std::string &callbackHost,
                                                     long callbackPort, ZuIDatabase *database,
                                                     const std::vector<std::string> &routerAddresses,
                                                     const std::string &routerSubject)
{
    // Held by unique_ptr so that an exception in the steps below deletes the server; release gives
    // it up only once initGlacier has returned.
    auto server = std::make_unique<ZuTilloraServer>(ServerName, host, tcpPort, udpPort, sslPort, poolMax, database);
    const Glacier2::SessionManagerPtr manager =
        new ZuFarmSessionManager(ZuFarmPushStore::instance(), server->databaseHolder(), server->routerSessions());
    // Shares the holder given to the session manager, so logins are checked against the same
    // database that the sessions serve.
    const Glacier2::PermissionsVerifierPtr verifier =
        new zuice::ZuTPermissionsVerifierI<ZuFarmLoginCheck>(ZuFarmLoginCheck(server->databaseHolder()));
    server->initGlacier(callbackHost, callbackPort, verifier, manager, routerAddresses, routerSubject);
    return server.release();
}

zuice::ZuISever *ZuServerClientCreator::CreateServer(const std::string &host, long tcpPort, long udpPort,
                                                     long sslPort, long poolMax, const std::string &callbackHost,
                                                     long callbackPort, const QString &sqlHost,
                                                     const QString &databaseName, const QString &user,
                                                     const QString &password,
                                                     const std::vector<std::string> &routerAddresses,
                                                     const std::string &routerSubject)
{
    // Passes 10 arguments, which selects the overload taking a ZuIDatabase, as this one needs at
    // least 11; that overload's server takes over the new database.
    return CreateServer(host, tcpPort, udpPort, sslPort, poolMax, callbackHost, callbackPort,
                        new ZuDBSqlserver(sqlHost, databaseName, user, password), routerAddresses, routerSubject);
}

ZuITilloraClient *ZuServerClientCreator::CreateClient(const std::string &host, long port, const std::string &user,
                                                      const std::string &password, long keepAlive, long mode,
                                                      int timeout)
{
    // The cast does no range check, so mode must already be a DeliveryMode value.
    return new ZuTilloraClient(RouterName, host, port, user, password, keepAlive,
                               static_cast<zuice::DeliveryMode>(mode), timeout);
}

} // namespace tillora
