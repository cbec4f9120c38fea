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
// reaches the verifier, the session manager and the sessions on the server's SSL port, which is its
// own endpoint (adapter "ZuTilloraServerRouter"), with a certificate of its own, signed by the
// authority in "certs/cacert.pem", whose subject the server is given (routerSubject, by default
// RouterCertificateSubject()): a TLS handshake there succeeds for that certificate only. The
// router's addresses (routerAddresses, by default LoopbackRouterAddresses()) are a second fence.
// A call from anyone else is refused and logged (without login or password) in the server's log.
// The TCP and UDP ports serve the echo service alone. Each session answers only on the router
// connection that made it and ends with it; the router must send heartbeats on it, since the
// server closes a router connection that stays silent (zuice::ZuAGlacierServer::setRouterSilence).
// A session calls back only through its router.
//
// Trust assumption: what a logged-in user may do is checked against the rows of the user's farm
// (the central controls whose UserID is the user's, and for what a central control does for itself,
// also the central control whose own identifier is the login). The relays reach any central
// control (or mobile) by its login, so logins are to be treated as known to every logged-in party.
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
    // its session manager makes farm sessions over the process's push store. The verifier, the
    // session manager and the sessions answer only the router, on the SSL port: an IceSSL
    // connection whose verified certificate has routerSubject, from one of routerAddresses (the
    // addresses the server sees its router calling from). An empty subject leaves the certificate
    // unchecked (any certificate of the authority) and an empty list any address; the start logs a
    // warning for either, and with neither one endpoint serves everything. Start it with
    // initialize.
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
