#include "ZuAGlacierServer.h"

#include "ZuRouterOnlySessionManager.h"
#include "ZuRouterOnlyVerifier.h"

#include <Ice/Ice.h>

namespace zuice {

ZuAGlacierServer::ZuAGlacierServer(const std::string &name, const std::string &host, long tcpPort,
                                   long udpPort, long sslPort, long poolMax)
    : ZuAServer(name, host, tcpPort, udpPort, sslPort, poolMax)
{
}

ZuAGlacierServer::ZuAGlacierServer(const ZuAGlacierServer &other) = default;

ZuAGlacierServer &ZuAGlacierServer::operator=(const ZuAGlacierServer &other) = default;

ZuAGlacierServer::~ZuAGlacierServer()
{
    m_sessionManager = nullptr;
    m_verifier = nullptr;
}

void ZuAGlacierServer::initGlacier(const std::string &host, long port,
                                   Glacier2::PermissionsVerifierPtr verifier,
                                   Glacier2::SessionManagerPtr sessionManager)
{
    initGlacier(host, port, verifier, sessionManager, std::vector<std::string>());
}

void ZuAGlacierServer::initGlacier(const std::string &host, long port,
                                   Glacier2::PermissionsVerifierPtr verifier,
                                   Glacier2::SessionManagerPtr sessionManager,
                                   const std::vector<std::string> &routerAddresses)
{
    m_glacierHost = host;
    m_glacierPort = port;
    m_verifier = verifier;
    m_sessionManager = sessionManager;
    m_routerAddresses = routerAddresses;
}

void ZuAGlacierServer::onSetCallbackProperty(Ice::InitializationData &data) const
{
    data.properties->setProperty("Callback.Server.Endpoints",
                                 "tcp -h " + m_glacierHost + " -p " + std::to_string(m_glacierPort));
}

void ZuAGlacierServer::onCreateAdapter(Ice::ObjectAdapterPtr adapter)
{
    if (!m_verifier && !m_sessionManager)
        return;
    Ice::ObjectPtr verifier = m_verifier;
    Ice::ObjectPtr sessionManager = m_sessionManager;
    if (m_routerAddresses.empty()) {
        m_log->warning("the Glacier2 permissions verifier and session manager of " + m_name
                       + " serve callers from any address; give initGlacier the router's addresses");
    } else {
        const ZuRouterAddressCheck check(m_routerAddresses);
        if (m_verifier)
            verifier = new ZuRouterOnlyVerifier(m_verifier, check, m_log);
        if (m_sessionManager)
            sessionManager = new ZuRouterOnlySessionManager(m_sessionManager, check, m_log);
    }
    if (verifier)
        registerAdapter(adapter, verifier, m_name + "SessionVerifier");
    if (sessionManager)
        registerAdapter(adapter, sessionManager, m_name + "SessionManager");
}

} // namespace zuice
