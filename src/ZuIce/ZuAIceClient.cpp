/*
 * Reaches a server directly over its TCP, SSL and UDP ports and pings its echo service. The
 * delivery mode steers both the communicator's connection properties and the kind of proxy that
 * _createProxy builds. onCreateListener prepares the callback that ping later hands to Ice, so it
 * has to run first for the listener to hear of a ping. No proxy is cached: each ping builds one
 * from the current settings.
 */
#include "ZuAIceClient.h"

#include "ZuConnectTries.h"
#include "ZuListenerDummyPingPang.h"

#include <Ice/Ice.h>
#include <zuice.h>

namespace zuice {

ZuAIceClient::ZuAIceClient(const std::string &host, long tcpPort, long udpPort, long sslPort,
                           DeliveryMode mode, int timeout)
    : ZuAClient(mode, timeout)
    , m_host(host)
    , m_tcpPort(tcpPort)
    , m_udpPort(udpPort)
    , m_sslPort(sslPort)
{
}

ZuAIceClient::ZuAIceClient(const ZuAIceClient &other)
    : ZuAClient(other)
    , m_host(other.m_host)
    , m_tcpPort(other.m_tcpPort)
    , m_udpPort(other.m_udpPort)
    , m_sslPort(other.m_sslPort)
{
}

// The ping callback is not assigned: the target keeps the holder it already had, bound to its own
// listener.
ZuAIceClient &ZuAIceClient::operator=(const ZuAIceClient &other)
{
    if (this != &other) {
        ZuAClient::operator=(other);
        m_host = other.m_host;
        m_tcpPort = other.m_tcpPort;
        m_udpPort = other.m_udpPort;
        m_sslPort = other.m_sslPort;
    }
    return *this;
}

ZuAIceClient::~ZuAIceClient()
{
    m_pingCallbackHolder.reset();
}

void ZuAIceClient::onCreateListener(ZuListenerPtr listener)
{
    // A repeated call builds the new holder first and then destroys the earlier one.
    m_pingCallbackHolder = std::make_unique<ZuListenerDummyPingPang>(
        newCallback_PingPang_ping(listener, &ZuListener::dropResponse<std::string>,
                                  &ZuListener::exception, &ZuListener::sent));
}

void ZuAIceClient::onAppendInitData(Ice::InitializationData &data) const
{
    data.properties->setProperty("Ice.Warn.Connections", "1");
    data.properties->setProperty("Ice.Trace.Network", "0");
    data.properties->setProperty("Ice.Trace.Protocol", "0");
    data.properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
    // These are the three modes in which _createProxy calls ice_secure(true); a further secure
    // mode has to be added in both places.
    const bool secure = m_deliveryMode == DeliveryTwowaySecure || m_deliveryMode == DeliveryOnewaySecure
                        || m_deliveryMode == DeliveryBatchOnewaySecure;
    zuicebounds::ZuConnectTries::Apply(data.properties, m_timeout, secure);
}

std::string ZuAIceClient::ping(std::string msg)
{
    // uncheckedCast sends nothing, whereas checkedCast needs a round trip, which oneway and
    // datagram proxies cannot make.
    const PingPangPrx proxy = PingPangPrx::uncheckedCast(_createProxy("zupingpang"));
    if (!proxy)
        return "no proxy";
    try {
        if (deliveryModeIsBatch())
            return proxy->ping(msg);
        const ZuListenerDummyPingPang *holder =
            dynamic_cast<const ZuListenerDummyPingPang *>(m_pingCallbackHolder.get());
        // begin_ping does not wait for the reply, so a failure that shows up later reaches the
        // listener's exception method and not the catch below.
        proxy->begin_ping(msg, holder ? holder->callback() : Callback_PingPang_pingPtr());
        return "asyn proxy";
    } catch (const IceUtil::Exception &e) {
        handleException(e);
        return std::string("proxy exception") + e.what();
    }
}

Ice::ObjectPrx ZuAIceClient::_createProxy(const std::string &identity) const
{
    // All three endpoints are listed in every mode, and the proxy's mode decides which can be
    // used: datagram modes take udp, secure ones ssl. Identity "a", host "h", TCP 1, UDP 2 and SSL
    // 3 give "a:tcp -h h -p 1:ssl -h h -p 3:udp -h h -p 2".
    const std::string text = identity + ":tcp -h " + m_host + " -p " + std::to_string(m_tcpPort)
                             + ":ssl -h " + m_host + " -p " + std::to_string(m_sslPort) + ":udp -h "
                             + m_host + " -p " + std::to_string(m_udpPort);
    Ice::ObjectPrx proxy = currentCommunicator()->stringToProxy(text);
    // Each ice_ call returns a proxy and leaves the one it was called on unchanged, so its result
    // must be assigned.
    switch (m_deliveryMode) {
    case DeliveryTwoway:
        proxy = proxy->ice_twoway();
        break;
    case DeliveryTwowaySecure:
        proxy = proxy->ice_twoway()->ice_secure(true);
        break;
    case DeliveryOneway:
        proxy = proxy->ice_oneway();
        break;
    case DeliveryOnewaySecure:
        proxy = proxy->ice_oneway()->ice_secure(true);
        break;
    case DeliveryBatchOneway:
        proxy = proxy->ice_batchOneway();
        break;
    case DeliveryBatchOnewaySecure:
        proxy = proxy->ice_batchOneway()->ice_secure(true);
        break;
    case DeliveryDatagram:
        proxy = proxy->ice_datagram();
        break;
    case DeliveryBatchDatagram:
        proxy = proxy->ice_batchDatagram();
        break;
    }
    // Since Ice 3.6 the proxy time-out bounds connection set-up only; the invocation time-out
    // bounds the whole call.
    if (m_timeout != 0)
        proxy = proxy->ice_invocationTimeout(m_timeout)->ice_timeout(m_timeout);
    return proxy;
}

} // namespace zuice
