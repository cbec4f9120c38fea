#pragma once

#include "zuice_global.h"
#include "ZuAClient.h"
#include "ZuListenerDummy.h"

#include <Ice/Proxy.h>

#include <memory>
#include <string>

namespace zuice {

// The base of a client that reaches its server directly, without a router: it builds proxies from
// an identity, the server's host and its TCP, UDP and SSL ports in the client's delivery mode, and
// offers ping against the server's echo service. A non-zero time-out bounds each call and each
// connection set-up (milliseconds); a positive one gives a plain TCP connection not up after a
// third of it up for the next endpoint, then tries again (ZuConnectTries).
class ZUICE_EXPORT ZuAIceClient : public ZuAClient
{
public:
    ZuAIceClient(const std::string &host, long tcpPort, long udpPort, long sslPort, DeliveryMode mode,
                 int timeout);
    // A copy takes the settings; it gets its own ping callback at its own initialize.
    ZuAIceClient(const ZuAIceClient &other);
    ZuAIceClient &operator=(const ZuAIceClient &other);
    ~ZuAIceClient() override;

    void onCreateListener(ZuListenerPtr listener) override;
    void onAppendInitData(Ice::InitializationData &data) const override;

    // The server's answer to msg ("<msg>_tovi"); "no proxy" without a proxy. Ice failures go to
    // handleException, which throws ZuIceException.
    std::string ping(std::string msg);

protected:
    // "<identity>:tcp -h H -p T:ssl -h H -p S:udp -h H -p U" in the client's delivery mode, with
    // the client's time-out. Ice failures leave as the Ice exception.
    Ice::ObjectPrx _createProxy(const std::string &identity) const;

private:
    std::unique_ptr<ZuListenerDummy> m_pingCallbackHolder;
    std::string m_host;
    long m_tcpPort;
    long m_udpPort;
    long m_sslPort;
};

} // namespace zuice
