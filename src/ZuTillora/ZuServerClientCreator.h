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
//
// The server trusts its Glacier2 router, and nobody else, with logins and sessions: the router
// reaches the verifier and the session manager over IceSSL with a certificate of its own, signed by
// the authority in "certs/cacert.pem", whose subject the server is given (routerSubject, by default
// RouterCertificateSubject()); the router's addresses (routerAddresses, by default
// LoopbackRouterAddresses()) are a second fence. A call from anyone else is refused and logged
// (without login or password) in the server's log. Each session answers only on the router
// connection that made it and ends with it.
//
// Trust assumption: what a logged-in user may do is checked against the rows the user owns, except
// for three operations open to every login by key, because no table ties a central control's own
// login to the user who owns it: insertDeviceDatas and insertOperateLog (a central control reports
// its samples and log entries), getControlDevices (a central control reads its devices by its
// key), and the relays, which reach any central control (or mobile) by its login. Keys and logins
// are therefore to be treated as known to every logged-in party.
class ZUTILLORA_EXPORT ZuServerClientCreator
{
public:
    ZuServerClientCreator() = delete;

    // The addresses a router on the server's own machine calls from.
    static std::vector<std::string> LoopbackRouterAddresses();
    // The subject of the router's certificate that scripts/make-certs.sh makes: "CN=ZuTilloraRouter".
    static std::string RouterCertificateSubject();

    // A server named "ZuTilloraServer" on host with the three ports and at most poolMax dispatch
    // threads, serving database (taken over) to the router: its callback endpoint is
    // "tcp -h <callbackHost> -p <callbackPort>", its login check reads the database's users, and
    // its session manager makes farm sessions over the process's push store. The verifier and the
    // session manager answer only the router: an IceSSL connection whose verified certificate has
    // routerSubject, from one of routerAddresses (the addresses the server sees its router calling
    // from). An empty subject leaves the certificate unchecked and an empty list any address; the
    // start logs a warning for either. Start it with initialize.
    static zuice::ZuISever *CreateServer(const std::string &host, long tcpPort, long udpPort, long sslPort,
                                         long poolMax, const std::string &callbackHost, long callbackPort,
                                         ZuIDatabase *database,
                                         const std::vector<std::string> &routerAddresses = LoopbackRouterAddresses(),
                                         const std::string &routerSubject = RouterCertificateSubject());
    // The same over a SQL Server database (ZuDBSqlserver) made from the four texts.
    static zuice::ZuISever *CreateServer(const std::string &host, long tcpPort, long udpPort, long sslPort,
                                         long poolMax, const std::string &callbackHost, long callbackPort,
                                         const QString &sqlHost, const QString &databaseName, const QString &user,
                                         const QString &password,
                                         const std::vector<std::string> &routerAddresses = LoopbackRouterAddresses(),
                                         const std::string &routerSubject = RouterCertificateSubject());

    // A client of the router "ZuTilloraRouter" at host and port (SSL) for user and password;
    // mode is a zuice::DeliveryMode, timeout in milliseconds. Connect it with
    // toIClient()->initialize().
    static ZuITilloraClient *CreateClient(const std::string &host, long port, const std::string &user,
                                          const std::string &password, long keepAlive, long mode, int timeout);
};

} // namespace tillora
