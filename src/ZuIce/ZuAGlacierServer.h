#pragma once

#include "zuice_global.h"
#include "ZuAServer.h"
#include "ZuRouterSessions.h"

#include <Glacier2/PermissionsVerifier.h>
#include <Glacier2/Session.h>

#include <string>
#include <vector>

namespace zuice {

// The base of a server behind a Glacier2 router: the permissions verifier and session manager
// given to initGlacier are added to the server's adapter as "<name>SessionVerifier" and
// "<name>SessionManager", where the router finds them, and "Callback.Server.Endpoints" is set to
// "tcp -h <glacier host> -p <glacier port>".
//
// Both objects sit on the adapter that clients may reach too, so they answer only the router
// (ZuRouterOnlyVerifier, ZuRouterOnlySessionManager over a ZuRouterCheck): given the subject of the
// router's certificate, only a verified IceSSL connection with that certificate passes, and it must
// also come from one of the router's addresses; given the addresses alone, those decide. Without
// either every caller is served. The start logs a warning for every set-up that does not check the
// router's certificate. Calls a logged-in client makes through the router come from the router.
class ZUICE_EXPORT ZuAGlacierServer : public ZuAServer
{
public:
    ZuAGlacierServer(const std::string &name, const std::string &host, long tcpPort, long udpPort,
                     long sslPort, long poolMax);
    ZuAGlacierServer(const ZuAGlacierServer &other);
    ZuAGlacierServer &operator=(const ZuAGlacierServer &other);
    ~ZuAGlacierServer() override;

    // Stores the callback host and port, the verifier and the session manager (either may be
    // null); call before initialize. Leaves any earlier router addresses out: every caller is
    // served.
    void initGlacier(const std::string &host, long port, Glacier2::PermissionsVerifierPtr verifier,
                     Glacier2::SessionManagerPtr sessionManager);
    // The same, serving the verifier and the session manager only to callers from the router's
    // addresses (as the server sees them, e.g. "127.0.0.1"; at least one).
    void initGlacier(const std::string &host, long port, Glacier2::PermissionsVerifierPtr verifier,
                     Glacier2::SessionManagerPtr sessionManager,
                     const std::vector<std::string> &routerAddresses);
    // The same, serving them only to the router that presents the certificate with routerSubject
    // (a distinguished name such as "CN=ZuTilloraRouter", signed by the server's authority) on an
    // IceSSL connection from one of routerAddresses. An empty subject checks the addresses only; a
    // subject that is no distinguished name makes initialize fail.
    void initGlacier(const std::string &host, long port, Glacier2::PermissionsVerifierPtr verifier,
                     Glacier2::SessionManagerPtr sessionManager,
                     const std::vector<std::string> &routerAddresses, const std::string &routerSubject);

    void onSetCallbackProperty(Ice::InitializationData &data) const override;
    void onCreateAdapter(Ice::ObjectAdapterPtr adapter) override;

    // Where a derived server's session manager ties its sessions to the router connections that
    // asked for them; with the router's certificate subject given, a session also answers on the
    // router's other connections (those showing its certificate, from whatever address). Shared by
    // copies.
    const ZuRouterSessionsPtr &routerSessions() const { return m_routerSessions; }

protected:
    std::string m_glacierHost;
    long m_glacierPort = 0;
    Glacier2::PermissionsVerifierPtr m_verifier;
    Glacier2::SessionManagerPtr m_sessionManager;
    std::vector<std::string> m_routerAddresses;
    std::string m_routerSubject;
    ZuRouterSessionsPtr m_routerSessions;
};

} // namespace zuice
