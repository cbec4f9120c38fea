#include "TranslaterServer.h"
#include "IceSslSetup.h"
#include "ZuServerBounds.h"

#include "ZuLog.h"

#include <Ice/Endpoint.h>
#include <Ice/Initialize.h>
#include <Ice/Properties.h>

TranslaterServer::TranslaterServer(const std::string &host, long tcpPort, long udpPort, long sslPort)
    : m_host(host)
    , m_tcpPort(tcpPort)
    , m_udpPort(udpPort)
    , m_sslPort(sslPort)
{
}

TranslaterServer::~TranslaterServer()
{
    Destroy();
}

void TranslaterServer::Destroy()
{
    m_adapter = nullptr;
    if (!m_communicator)
        return;
    try {
        m_communicator->destroy();
    } catch (const IceUtil::Exception &) {
    }
    m_communicator = nullptr;
}

bool TranslaterServer::Start(const Ice::ObjectPtr &servant)
{
    try {
        zubs::IceSslSetup::registerPlugin();
        Ice::PropertiesPtr properties = Ice::createProperties();
        // A message half sent, or an answer the peer does not take, holds its connection no longer
        // than the endpoints' time-out.
        using zuicebounds::ZuServerBounds;
        const std::string endpoints = ZuServerBounds::endpoint("tcp", m_host, m_tcpPort) + ":"
                                      + ZuServerBounds::endpoint("udp", m_host, m_udpPort) + ":"
                                      + ZuServerBounds::endpoint("ssl", m_host, m_sslPort);
        properties->setProperty("Translater.Endpoints", endpoints);
        properties->setProperty("Ice.ThreadPool.Server.SizeMax", "20");
        properties->setProperty("Ice.Trace.Network", "0");
        properties->setProperty("Ice.Trace.Protocol", "0");
        zubs::IceSslSetup::setProperties(properties, "s");

        // A connection on which nothing arrives for the bound is closed, as on every server of the
        // suite.
        ZuServerBounds::setIdleClose(properties, "Translater", ZuServerBounds::DefaultTimeoutSeconds);

        Ice::InitializationData data;
        data.properties = properties;
        // What peers may make the server hold (a peer that sends and never takes the answers, each
        // as large as its text; many of them together), and for how long.
        ZuServerBounds::install(data);
        m_communicator = Ice::initialize(data);
        // Its TLS connections count from the beginning of their handshakes.
        ZuServerBounds::watch(m_communicator);
        m_adapter = m_communicator->createObjectAdapter("Translater");
        m_adapter->add(servant, Ice::stringToIdentity("theTranslater"));
        m_adapter->activate();
        return true;
    } catch (const IceUtil::Exception &e) {
        ZU_LOG(zulog::KindTrace, "ice服务器异常");
        ZU_LOG(zulog::KindTrace, "ice服务器初始化异常%s", e.ice_id().c_str());
        Destroy();
        return false;
    }
}

long TranslaterServer::boundPort(Transport transport) const
{
    if (!m_adapter)
        return 0;
    for (const Ice::EndpointPtr &endpoint : m_adapter->getEndpoints()) {
        const Ice::EndpointInfoPtr info = endpoint->getInfo();
        const Transport kind = info->datagram() ? Udp : info->secure() ? Ssl : Tcp;
        if (kind != transport)
            continue;
        for (Ice::EndpointInfoPtr layer = info; layer; layer = layer->underlying) {
            if (const Ice::IPEndpointInfoPtr ip = Ice::IPEndpointInfoPtr::dynamicCast(layer))
                return ip->port;
        }
    }
    return 0;
}
