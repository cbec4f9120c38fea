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
// given to initGlacier are served as "<name>SessionVerifier" and "<name>SessionManager", where the
// router finds them, and "Callback.Server.Endpoints" is set to "tcp -h <glacier host> -p <glacier
// port>".
//
// Given the router's certificate subject, the server keeps the router apart from everyone else:
// the SSL port becomes the router's own endpoint, adapter "<name>Router" on "ssl -h H -p S", which
// alone carries the verifier, the session manager and the sessions, and where a TLS handshake
// succeeds only for the router's certificate (IceSSL.TrustOnly); adapter "<name>" keeps TCP and
// UDP for the echo service, and refuses (and logs) whoever asks it for the verifier or the session
// manager. The server's own connections (to the router's server endpoints, for callbacks and
// session control) accept only the router's certificate too. The verifier and the session manager
// answer only the router (ZuRouterOnlyVerifier, ZuRouterOnlySessionManager over a ZuRouterCheck): a
// verified IceSSL connection with that certificate, from one of the router's addresses. Given the
// addresses alone, one adapter serves everything and the addresses decide; without either, it
// serves every caller. Datagrams never pass (a router never sends one). The start logs a warning
// for every set-up that does not check the router's certificate.
//
// Connections to "<name>" that stay silent for the idle bound are closed (ZuAServer); with the
// router apart, a connection there also lives no longer than the idle bound, whatever it sends
// (ZuServerBounds::installForAdapter): the echo needs one round trip, and the requests there (the echo,
// refusals) run at once on the Ice thread that read them, never among the router's calls
// (ZuServerDispatcher::runAtOnce). The router's connections may stay silent for the router
// silence bound at most (ZuRouterSessions: the router sends heartbeats); one with a call still
// running is not silent, and while the dispatcher holds up reading (its queue is full) none is
// judged. Calls a logged-in client makes through the router come from the router.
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

    // How long a router connection may stay silent, in seconds (at least 1), before the server
    // closes it and its sessions end (ZuRouterSessions::DefaultSilenceSeconds unless set); the
    // router's heartbeats must come more often. Takes effect at the next initialize.
    void setRouterSilence(int seconds);
    int routerSilence() const { return m_routerSilenceSeconds; }

    // Sets "Callback.Server.Endpoints" and, when the router has an endpoint of its own, the
    // endpoints of both adapters, the router adapter's connection settings and whose
    // certificates its TLS handshakes accept.
    void onSetCallbackProperty(Ice::InitializationData &data) const override;
    void onCreateAdapter(Ice::ObjectAdapterPtr adapter) override;

    // Where a derived server's session manager ties its sessions to the router connections that
    // asked for them; with the router's certificate subject given, a session also answers on the
    // router's other connections (those showing its certificate, from whatever address). Shared by
    // copies.
    const ZuRouterSessionsPtr &routerSessions() const { return m_routerSessions; }

    // The name of the router's own adapter: "<name>Router".
    std::string routerAdapterName() const { return m_name + "Router"; }
    // Whether the router has an endpoint of its own (the SSL port) apart from everyone else: when
    // the verifier or the session manager is served to a router known by its certificate.
    bool servesRouterApart() const;

protected:
    std::string m_glacierHost;
    long m_glacierPort = 0;
    Glacier2::PermissionsVerifierPtr m_verifier;
    Glacier2::SessionManagerPtr m_sessionManager;
    std::vector<std::string> m_routerAddresses;
    std::string m_routerSubject;
    int m_routerSilenceSeconds = ZuRouterSessions::DefaultSilenceSeconds;
    ZuRouterSessionsPtr m_routerSessions;
};

} // namespace zuice
