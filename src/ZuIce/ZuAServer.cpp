#include "ZuAServer.h"

#include "ZuIceRuntime.h"
#include "ZuPingPang.h"
#include "ZuServerBounds.h"

#include <Ice/Ice.h>

#include <algorithm>

namespace zuice {

static_assert(ZuAServer::CloseSeconds == zuicebounds::ZuServerBounds::CloseSeconds,
              "the server base closes idle connections as every server of the suite does");

ZuAServer::ZuAServer(const std::string &name, const std::string &host, long tcpPort, long udpPort,
                     long sslPort, long poolMax)
    : m_name(name)
    , m_host(host)
    , m_tcpPort(tcpPort)
    , m_udpPort(udpPort)
    , m_sslPort(sslPort)
    , m_poolMax(poolMax)
{
}

ZuAServer::ZuAServer(const ZuAServer &other)
    : ZuISever(other)
    , m_name(other.m_name)
    , m_host(other.m_host)
    , m_tcpPort(other.m_tcpPort)
    , m_udpPort(other.m_udpPort)
    , m_sslPort(other.m_sslPort)
    , m_poolMax(other.m_poolMax)
    , m_idleSeconds(other.m_idleSeconds)
{
}

ZuAServer &ZuAServer::operator=(const ZuAServer &other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_host = other.m_host;
        m_tcpPort = other.m_tcpPort;
        m_udpPort = other.m_udpPort;
        m_sslPort = other.m_sslPort;
        m_poolMax = other.m_poolMax;
        m_idleSeconds = other.m_idleSeconds;
    }
    return *this;
}

ZuAServer::~ZuAServer()
{
    shutDown();
    m_log = nullptr;
}

void ZuAServer::shutDown()
{
    ZuIceRuntime::destroy(m_communicator);
    m_communicator = nullptr;
    if (m_dispatcher)
        m_dispatcher->stop();
    m_dispatcher = nullptr;
}

bool ZuAServer::initialize()
{
    // The previous start still holds its ports and threads.
    shutDown();
    m_log = new LogI;

    try {
        Ice::InitializationData data;
        data.properties = Ice::createProperties();
        const std::string endpoints = endpointText("tcp", m_tcpPort) + ":" + endpointText("udp", m_udpPort) + ":"
                                      + endpointText("ssl", m_sslPort);
        data.properties->setProperty(m_name + ".Endpoints", endpoints);
        data.properties->setProperty("Ice.ThreadPool.Server.SizeMax", std::to_string(m_poolMax));
        data.properties->setProperty("Ice.Trace.Network", "0");
        data.properties->setProperty("Ice.Trace.Protocol", "0");
        data.properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
        ZuIceRuntime::setSslFiles(data.properties, "s");
        // Whoever opens a connection and keeps silent loses it once nothing arrived for the bound,
        // unless one of its calls is still running: a close message, and the end a second or two
        // later at the latest, whether the peer answers or not (one that never sent a request is
        // cut at once).
        zuicebounds::ZuServerBounds::setIdleClose(data.properties, m_name, m_idleSeconds);
        // Ice's threads read and hand over; the workers run the requests.
        m_dispatcher = new ZuServerDispatcher(static_cast<int>(std::min<long>(std::max<long>(m_poolMax, 1), 1024)));
        data.dispatcher = m_dispatcher;
        data.logger = m_log;
        // What peers may make the server hold, and for how long (ZuServerBounds). A hook may narrow
        // it to one adapter with a lifetime (ZuServerBounds::installForAdapter). Ice writes to m_log
        // through the bounded logger install puts in front of it, so peers cannot flood it.
        zuicebounds::ZuServerBounds::install(data, m_idleSeconds);
        onSetCallbackProperty(data);
        ZuIceRuntime::registerSslPlugin();
        m_communicator = Ice::initialize(data);
        // Its TLS connections count from the beginning of their handshakes.
        zuicebounds::ZuServerBounds::watch(m_communicator);

        Ice::ObjectAdapterPtr adapter = m_communicator->createObjectAdapter(m_name);
        registerAdapter(adapter, new ZuPingPang, "zupingpang");
        onCreateAdapter(adapter);
        adapter->activate();
    } catch (const IceUtil::Exception &e) {
        m_log->message(ZuIceRuntime::describe(e));
        // A half-built server (an adapter that could not listen, say) serves nothing.
        shutDown();
        return false;
    }
    m_log->message(LogI::ReadyText);
    return true;
}

std::string ZuAServer::getLog() const
{
    return m_log->GetBuffer();
}

void ZuAServer::onSetCallbackProperty(Ice::InitializationData &) const
{
}

std::string ZuAServer::endpointText(const std::string &protocol, long port) const
{
    // A message half sent, or an answer the peer does not take, holds its connection no longer
    // than the idle bound (Ice's idle check leaves a connection alone while a message is under
    // way).
    return zuicebounds::ZuServerBounds::endpoint(protocol, m_host, port, m_idleSeconds);
}

void ZuAServer::setIdleBound(int seconds)
{
    m_idleSeconds = std::max(1, seconds);
}

void ZuAServer::registerAdapter(Ice::ObjectAdapterPtr adapter, const Ice::ObjectPtr &servant,
                                const std::string &name)
{
    adapter->add(servant, Ice::stringToIdentity(name));
}

} // namespace zuice
