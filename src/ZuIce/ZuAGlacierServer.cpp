#include "ZuAGlacierServer.h"

#include "ZuRouterOnlySessionManager.h"
#include "ZuRouterOnlyVerifier.h"
#include "ZuServerBounds.h"
#include "ZuServerDispatcher.h"

#include <Ice/Ice.h>

#include <algorithm>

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

void ZuAGlacierServer::setRouterSilence(int seconds)
{
    m_routerSilenceSeconds = std::max(1, seconds);
}

bool ZuAGlacierServer::servesRouterApart() const
{
    return (m_verifier || m_sessionManager) && !m_routerSubject.empty();
}

void ZuAGlacierServer::onSetCallbackProperty(Ice::InitializationData &data) const
{
    data.properties->setProperty("Callback.Server.Endpoints",
                                 "tcp -h " + m_glacierHost + " -p " + std::to_string(m_glacierPort));
    // While a full queue of requests holds up reading, the routers' heartbeats wait unread: that
    // is no silence of theirs.
    const ZuServerDispatcherPtr dispatcher = serverDispatcher();
    if (dispatcher) {
        const ZuRouterSessionsPtr sessions = m_routerSessions;
        dispatcher->setReadingHeldListener([sessions](bool held) {
            if (held)
                sessions->readingHeld();
            else
                sessions->readingResumed();
        });
    }
    if (!servesRouterApart())
        return;
    // A subject that is no distinguished name ends the start here.
    const ZuRouterCheck check(m_routerAddresses, m_routerSubject);
    // Everyone else keeps TCP and UDP; the SSL port is the router's.
    data.properties->setProperty(m_name + ".Endpoints", endpointText("tcp", m_tcpPort) + ":"
                                                            + endpointText("udp", m_udpPort));
    const std::string router = routerAdapterName();
    data.properties->setProperty(router + ".Endpoints", endpointText("ssl", m_sslPort));
    // The router heartbeats; a router connection on which nothing arrived for the bound, and none
    // of whose calls is running, is closed. The server sends none itself: Ice counts what a
    // connection sends as activity too, so its own heartbeats would keep a silent connection open.
    data.properties->setProperty(router + ".ACM.Timeout", std::to_string(m_routerSilenceSeconds));
    data.properties->setProperty(router + ".ACM.Close", std::to_string(Ice::CloseOnIdle));
    data.properties->setProperty(router + ".ACM.Heartbeat", std::to_string(Ice::HeartbeatOff));
    // Only the router's certificate gets through a handshake on its endpoint, and the server calls
    // nobody but its router (callbacks, session control), so its own connections accept nothing
    // else either.
    data.properties->setProperty("IceSSL.TrustOnly.Server." + router, m_routerSubject);
    data.properties->setProperty("IceSSL.TrustOnly.Client", m_routerSubject);
    // The echo ports answer a ping in one round trip: a connection there lives for the idle bound
    // at most, whatever its peer sends (heartbeats, pings), so that no stranger keeps the
    // descriptors the router needs.
    zuicebounds::ZuServerBounds::installForAdapter(data, m_name, m_idleSeconds);
    // What the echo ports serve (the echo, refusals) takes microseconds: it runs at once, so that
    // strangers never wait among the router's calls nor fill their queue.
    if (dispatcher)
        dispatcher->runAtOnce(m_name);
}

void ZuAGlacierServer::onCreateAdapter(Ice::ObjectAdapterPtr adapter)
{
    m_routerSessions->setRouterCheck(nullptr);
    m_routerSessions->setRouterAddresses(m_routerAddresses);
    m_routerSessions->setSilenceBound(m_routerSilenceSeconds);
    m_routerSessions->setLog(m_log);
    if (!m_verifier && !m_sessionManager)
        return;
    if (m_routerAddresses.empty() && m_routerSubject.empty())
        m_log->warning("the Glacier2 permissions verifier and session manager of " + m_name
                       + " serve every caller; give initGlacier the router's certificate subject and addresses");
    else if (m_routerSubject.empty())
        m_log->warning("the Glacier2 permissions verifier and session manager of " + m_name
                       + " know the router by its address only; give initGlacier the router's"
                         " certificate subject");
    // A router may pass its clients' requests on over further connections, from an address other
    // than the one it asked for the session from (Ice applies a router's source address only to
    // the proxies of its own configuration): there its certificate alone counts.
    if (!m_routerSubject.empty())
        m_routerSessions->setRouterCheck(
            std::make_shared<const ZuRouterCheck>(std::vector<std::string>(), m_routerSubject));

    // The verifier and the session manager on an adapter, for the callers that check lets pass.
    const auto serve = [this](const Ice::ObjectAdapterPtr &on, const ZuRouterCheck &check) {
        if (m_verifier)
            registerAdapter(on, new ZuRouterOnlyVerifier(m_verifier, check, m_log), m_name + "SessionVerifier");
        if (m_sessionManager)
            registerAdapter(on, new ZuRouterOnlySessionManager(m_sessionManager, check, m_log),
                            m_name + "SessionManager");
    };
    // A subject that is no distinguished name ends the start here. Without addresses and subject
    // the check still refuses datagrams.
    const ZuRouterCheck check(m_routerAddresses, m_routerSubject);
    if (!servesRouterApart()) {
        serve(adapter, check);
        return;
    }
    const Ice::ObjectAdapterPtr routers = adapter->getCommunicator()->createObjectAdapter(routerAdapterName());
    serve(routers, check);
    routers->activate();
    // Whoever asks for them on the other endpoints is not the router: refused and logged, so that
    // a stranger (or a router set up with the wrong port) shows in the log.
    serve(adapter, ZuRouterCheck::nobody("the router calls on the SSL port"));
}

} // namespace zuice
