#include "ZuAGlacierServer.h"

#include "ZuRouterOnlySessionManager.h"
#include "ZuRouterOnlyVerifier.h"

#include <Ice/Ice.h>

namespace zuice {

ZuAGlacierServer::ZuAGlacierServer(const std::string &name, const std::string &host, long tcpPort,
                                   long udpPort, long sslPort, long poolMax)
    : ZuAServer(name, host, tcpPort, udpPort, sslPort, poolMax)
    , m_routerSessions(new ZuRouterSessions)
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
    initGlacier(host, port, verifier, sessionManager, routerAddresses, std::string());
}

void ZuAGlacierServer::initGlacier(const std::string &host, long port,
                                   Glacier2::PermissionsVerifierPtr verifier,
                                   Glacier2::SessionManagerPtr sessionManager,
                                   const std::vector<std::string> &routerAddresses,
                                   const std::string &routerSubject)
{
    m_glacierHost = host;
    m_glacierPort = port;
    m_verifier = verifier;
    m_sessionManager = sessionManager;
    m_routerAddresses = routerAddresses;
    m_routerSubject = routerSubject;
}

void ZuAGlacierServer::onSetCallbackProperty(Ice::InitializationData &data) const
{
    data.properties->setProperty("Callback.Server.Endpoints",
                                 "tcp -h " + m_glacierHost + " -p " + std::to_string(m_glacierPort));
}

void ZuAGlacierServer::onCreateAdapter(Ice::ObjectAdapterPtr adapter)
{
    m_routerSessions->setRouterCheck(nullptr);
    if (!m_verifier && !m_sessionManager)
        return;
    Ice::ObjectPtr verifier = m_verifier;
    Ice::ObjectPtr sessionManager = m_sessionManager;
    if (m_routerAddresses.empty() && m_routerSubject.empty()) {
        m_log->warning("the Glacier2 permissions verifier and session manager of " + m_name
                       + " serve every caller; give initGlacier the router's certificate subject and addresses");
    } else {
        if (m_routerSubject.empty())
            m_log->warning("the Glacier2 permissions verifier and session manager of " + m_name
                           + " know the router by its address only; give initGlacier the router's"
                             " certificate subject");
        // A subject that is no distinguished name ends the start here.
        const ZuRouterCheck check(m_routerAddresses, m_routerSubject);
        if (m_verifier)
            verifier = new ZuRouterOnlyVerifier(m_verifier, check, m_log);
        if (m_sessionManager)
            sessionManager = new ZuRouterOnlySessionManager(m_sessionManager, check, m_log);
        // A router may pass its clients' requests on over further connections, from an address
        // other than the one it asked for the session from (Ice applies a router's source address
        // only to the proxies of its own configuration): there its certificate alone counts.
        if (!m_routerSubject.empty())
            m_routerSessions->setRouterCheck(
                std::make_shared<const ZuRouterCheck>(std::vector<std::string>(), m_routerSubject));
    }
    if (verifier)
        registerAdapter(adapter, verifier, m_name + "SessionVerifier");
    if (sessionManager)
        registerAdapter(adapter, sessionManager, m_name + "SessionManager");
}

} // namespace zuice
