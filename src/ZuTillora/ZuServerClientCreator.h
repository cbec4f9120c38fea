#pragma once

#include "zutillora_global.h"

#include <QString>

#include <string>
#include <vector>

namespace zuice {
class ZuISever;
}

namespace tillora {

class ZuIDatabase;
class ZuITilloraClient;

// The library's factory: the farm server and the farm client. What it returns belongs to the
// caller, who deletes it.
class ZUTILLORA_EXPORT ZuServerClientCreator
{
public:
    ZuServerClientCreator() = delete;

    // The addresses a router on the server's own machine calls from.
    static std::vector<std::string> LoopbackRouterAddresses();

    // A server named "ZuTilloraServer" on host with the three ports and at most poolMax dispatch
    // threads, serving database (taken over) to the router: its callback endpoint is
    // "tcp -h <callbackHost> -p <callbackPort>", its login check reads the database's users, and
    // its session manager makes farm sessions over the process's push store. The verifier and the
    // session manager answer only callers from routerAddresses, the addresses the server sees its
    // router calling from (an empty list serves every caller, and the start logs a warning).
    // Start it with initialize.
    static zuice::ZuISever *CreateServer(const std::string &host, long tcpPort, long udpPort, long sslPort,
                                         long poolMax, const std::string &callbackHost, long callbackPort,
                                         ZuIDatabase *database,
                                         const std::vector<std::string> &routerAddresses = LoopbackRouterAddresses());
    // The same over a SQL Server database (ZuDBSqlserver) made from the four texts.
    static zuice::ZuISever *CreateServer(const std::string &host, long tcpPort, long udpPort, long sslPort,
                                         long poolMax, const std::string &callbackHost, long callbackPort,
                                         const QString &sqlHost, const QString &databaseName, const QString &user,
                                         const QString &password,
                                         const std::vector<std::string> &routerAddresses = LoopbackRouterAddresses());

    // A client of the router "ZuTilloraRouter" at host and port (SSL) for user and password;
    // mode is a zuice::DeliveryMode, timeout in milliseconds. Connect it with
    // toIClient()->initialize().
    static ZuITilloraClient *CreateClient(const std::string &host, long port, const std::string &user,
                                          const std::string &password, long keepAlive, long mode, int timeout);
};

} // namespace tillora
