#include "ZuAServer.h"

#include "ZuIceRuntime.h"
#include "ZuPingPang.h"

#include <Ice/Ice.h>

namespace zuice {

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
    }
    return *this;
}

ZuAServer::~ZuAServer()
{
    ZuIceRuntime::destroy(m_communicator);
    m_communicator = nullptr;
    m_log = nullptr;
}

bool ZuAServer::initialize()
{
    // The previous start still holds its ports and threads.
    ZuIceRuntime::destroy(m_communicator);
    m_communicator = nullptr;
    m_log = new LogI;

    try {
        Ice::InitializationData data;
        data.properties = Ice::createProperties();
        const std::string endpoints = "tcp -h " + m_host + " -p " + std::to_string(m_tcpPort)
                                      + ":udp -h " + m_host + " -p " + std::to_string(m_udpPort)
                                      + ":ssl -h " + m_host + " -p " + std::to_string(m_sslPort);
        data.properties->setProperty(m_name + ".Endpoints", endpoints);
        data.properties->setProperty("Ice.ThreadPool.Server.SizeMax", std::to_string(m_poolMax));
        data.properties->setProperty("Ice.Trace.Network", "0");
        data.properties->setProperty("Ice.Trace.Protocol", "0");
        data.properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
        ZuIceRuntime::setSslFiles(data.properties, "s");
        onSetCallbackProperty(data);
        data.logger = m_log;
        ZuIceRuntime::registerSslPlugin();
        m_communicator = Ice::initialize(data);

        Ice::ObjectAdapterPtr adapter = m_communicator->createObjectAdapter(m_name);
        registerAdapter(adapter, new ZuPingPang, "zupingpang");
        onCreateAdapter(adapter);
        adapter->activate();
    } catch (const IceUtil::Exception &e) {
        m_log->message(ZuIceRuntime::describe(e));
        // A half-built server (an adapter that could not listen, say) serves nothing.
        ZuIceRuntime::destroy(m_communicator);
        m_communicator = nullptr;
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

void ZuAServer::registerAdapter(Ice::ObjectAdapterPtr adapter, const Ice::ObjectPtr &servant,
                                const std::string &name)
{
    adapter->add(servant, Ice::stringToIdentity(name));
}

} // namespace zuice
