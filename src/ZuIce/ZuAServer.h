#pragma once

#include "zuice_global.h"
#include "LogI.h"
#include "ZuISever.h"
#include "ZuServerDispatcher.h"

#include <Ice/Communicator.h>
#include <Ice/Initialize.h>
#include <Ice/ObjectAdapter.h>

#include <string>

namespace zuice {

// The base of every Ice server of the suite. initialize builds a communicator with the IceSSL
// server files ("certs/cacert.pem", "s_rsa1024_pub.pem", "s_rsa1024_priv.pem") and a new logger
// that Ice writes its own warnings and traces into, one object adapter named after the server
// that listens on "tcp -h H -p T:udp -h H -p U:ssl -h H -p S", the echo servant "zupingpang", and
// what the derived server adds in onCreateAdapter; then it serves from Ice's thread pools (up to
// the pool maximum) until the server is destroyed. A failure is written to the log and answered
// with false, and nothing of that start keeps serving.
//
// Connections are not kept for whoever opens them: one that stays silent (sends no message, not
// even a heartbeat) for the idle bound is closed, and a TLS handshake that has not ended within it
// fails, so idle connections cannot pile up until the process runs out of descriptors. A call in
// progress is activity: a connection is closed only when none of its calls is running, by a close
// message to the peer, and without waiting more than CloseSeconds for the peer to close its end.
// A message must arrive whole within the idle bound, however its bytes trickle in, and one that
// has begun to leave must move on within it (the TCP and SSL endpoints' time-out), or its
// connection fails; a connection that makes the server hold more of its requests and of answers it
// has not taken than zuicebounds::ZuConnectionBounds allows is closed at once, and so are those
// that hold the most once all together pass the server's budget; one address, and all together,
// keep a bounded number of connections open, below the descriptor limit.
// The requests run on the pool-maximum workers of a ZuServerDispatcher, so Ice keeps reading the
// connections, heartbeats included, while every worker is busy with a slow call.
//
// A repeated initialize first destroys the communicator of the previous start, so its ports are
// free again. A copy takes the settings only.
class ZUICE_EXPORT ZuAServer : public ZuISever
{
public:
    ZuAServer(const std::string &name, const std::string &host, long tcpPort, long udpPort,
              long sslPort, long poolMax);
    ZuAServer(const ZuAServer &other);
    ZuAServer &operator=(const ZuAServer &other);
    ~ZuAServer() override;

    bool initialize() override;
    // A copy of the log's text; throws IceUtil::NullHandleException before the first initialize.
    std::string getLog() const override;
    // Called after the server's own properties are set; empty here.
    virtual void onSetCallbackProperty(Ice::InitializationData &data) const;
    // Called with the new adapter after the echo servant was added, before activation.
    virtual void onCreateAdapter(Ice::ObjectAdapterPtr adapter) = 0;

    // Adds servant to adapter under the identity made of name.
    void registerAdapter(Ice::ObjectAdapterPtr adapter, const Ice::ObjectPtr &servant,
                         const std::string &name);

    // The idle bound in seconds (at least 1): a connection to the adapter silent that long is
    // closed at the next check, which comes every half bound; a TLS handshake, and a connection
    // the server opens itself, fails after it. Takes effect at the next initialize.
    void setIdleBound(int seconds);
    int idleBound() const { return m_idleSeconds; }
    static const int DefaultIdleSeconds = 10;
    // How long a connection closed for idleness waits for its peer to close too, in seconds.
    static const int CloseSeconds = 1;

protected:
    // The dispatcher of the running start (the workers that run the requests); null before
    // initialize. A hook may tell it which adapters run at once and who hears of held-up reading.
    const ZuServerDispatcherPtr &serverDispatcher() const { return m_dispatcher; }
    // "<protocol> -h <host> -p <port>" on the server's host, with the idle bound as the time-out of
    // a TCP or SSL endpoint.
    std::string endpointText(const std::string &protocol, long port) const;

    Ice::CommunicatorPtr m_communicator;
    LogIPtr m_log;
    std::string m_name;
    std::string m_host;
    long m_tcpPort;
    long m_udpPort;
    long m_sslPort;
    long m_poolMax;
    int m_idleSeconds = DefaultIdleSeconds;

private:
    // Destroys the communicator of the last start, waiting for its running calls, and ends its
    // workers.
    void shutDown();

    ZuServerDispatcherPtr m_dispatcher;
};

} // namespace zuice
