#pragma once

#include "zuice_global.h"
#include "ZuAServer.h"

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
// Both objects sit on the adapter that clients may reach too. With the router's addresses given to
// initGlacier, calls from any other address are refused (ZuRouterOnlyVerifier,
// ZuRouterOnlySessionManager); without them every caller is served, and the start logs a warning.
// Calls a logged-in client makes through the router come from the router's address.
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

    void onSetCallbackProperty(Ice::InitializationData &data) const override;
    void onCreateAdapter(Ice::ObjectAdapterPtr adapter) override;

protected:
    std::string m_glacierHost;
    long m_glacierPort = 0;
    Glacier2::PermissionsVerifierPtr m_verifier;
    Glacier2::SessionManagerPtr m_sessionManager;
    std::vector<std::string> m_routerAddresses;
};

} // namespace zuice
