#include "ZuServerBounds.h"

#include "ZuBoundedLogger.h"
#include "ZuConnectionBounds.h"
#include "ZuConnectionCaps.h"
#include "ZuMessageClaims.h"

#include <Ice/Ice.h>

#include <algorithm>
#include <limits>

namespace zuicebounds {

namespace {

// The largest message Ice takes with these properties (Ice.MessageSizeMax, in KiB, 1024 unless
// set; 0 or less: no limit).
std::int64_t MessageBytes(const Ice::PropertiesPtr &properties, std::int64_t fallback)
{
    if (!properties)
        return fallback;
    const int kib = properties->getPropertyAsIntWithDefault("Ice.MessageSizeMax", 1024);
    return kib > 0 ? std::int64_t(kib) << 10 : std::numeric_limits<std::int64_t>::max();
}

// The threads that dispatch calls at most in a communicator with these properties.
int DispatchThreads(const Ice::PropertiesPtr &properties)
{
    if (!properties)
        return 1;
    const int size = std::max(1, properties->getPropertyAsIntWithDefault("Ice.ThreadPool.Server.Size", 1));
    return std::max(size, properties->getPropertyAsIntWithDefault("Ice.ThreadPool.Server.SizeMax", size));
}

// Each listening socket's accept queue (Ice.TCP.Backlog) in a process with this descriptor limit,
// set in properties: what they hold still comes in once the server stops taking new connections
// (ZuAcceptPause), so a larger one set there is cut down to ZuConnectionCaps::acceptQueue. 0 when
// the process has no limit.
int AcceptQueue(const Ice::PropertiesPtr &properties)
{
    const int queue = ZuConnectionCaps::acceptQueue(ZuConnectionCaps::descriptorLimit());
    if (!properties || queue <= 0)
        return queue;
    const int set = properties->getPropertyAsIntWithDefault("Ice.TCP.Backlog", 0);
    if (set > 0 && set <= queue)
        return set;
    properties->setProperty("Ice.TCP.Backlog", std::to_string(queue));
    return queue;
}

} // namespace

void ZuServerBounds::install(Ice::InitializationData &data, int idleSeconds)
{
    ZuBoundsSettings settings;
    settings.idleSeconds = std::max(1, idleSeconds);
    settings.messageBytes = MessageBytes(data.properties, settings.messageBytes);
    settings.dispatchThreads = DispatchThreads(data.properties);
    settings.acceptQueue = AcceptQueue(data.properties);
    const ZuConnectionBoundsPtr bounds = new ZuConnectionBounds(settings);
    // What peers make Ice write comes to a few entries a second; the bounds' own lines about the
    // connections they close are few already, and go to the server's logger as they are.
    data.logger = new ZuBoundedLogger(data.logger ? data.logger : Ice::getProcessLogger());
    bounds->setLogger(data.logger);
    if (!ZuMessageClaims::watches(ZuMessageClaims::Transport::Tcp)
        || !ZuMessageClaims::watches(ZuMessageClaims::Transport::Tls))
        data.logger->warning("the sizes messages claim are not seen in this process (another library defines recv "
                             "or SSL_read first): every message is charged the largest Ice takes");
    data.dispatcher = bounds->dispatcher(data.dispatcher);
    data.observer = bounds;
}

void ZuServerBounds::installForAdapter(Ice::InitializationData &data, const std::string &adapterName,
                                       int lifetimeSeconds)
{
    ZuConnectionBoundsPtr bounds = ZuConnectionBoundsPtr::dynamicCast(data.observer);
    if (!bounds) {
        install(data);
        bounds = ZuConnectionBoundsPtr::dynamicCast(data.observer);
    }
    bounds->narrowTo(adapterName, std::max(1, lifetimeSeconds));
}

void ZuServerBounds::watch(const Ice::CommunicatorPtr &communicator)
{
    if (!communicator)
        return;
    if (const ZuConnectionBoundsPtr bounds = ZuConnectionBoundsPtr::dynamicCast(communicator->getObserver()))
        bounds->watchHandshakes(communicator);
}

void ZuServerBounds::setIdleClose(const Ice::PropertiesPtr &properties, const std::string &adapterName,
                                  int idleSeconds)
{
    const int seconds = std::max(1, idleSeconds);
    // The bounds' sweep closes the idle connections. Ice's connection monitor would keep every
    // connection it watched, closed ones too, until its next round, half the idle bound later: a
    // crowd that opens connections again as fast as they are cut made the server hold about 3 KiB
    // for each of the thousands opened in those seconds, however few were open at once.
    properties->setProperty(adapterName + ".ACM.Timeout", "0");
    properties->setProperty(adapterName + ".ACM.Close", std::to_string(Ice::CloseOff));
    properties->setProperty(adapterName + ".ACM.Heartbeat", std::to_string(Ice::HeartbeatOff));
    properties->setProperty("Ice.Override.ConnectTimeout", std::to_string(seconds * 1000));
    properties->setProperty("Ice.Override.CloseTimeout", std::to_string(CloseSeconds * 1000));
}

std::string ZuServerBounds::endpoint(const std::string &protocol, const std::string &host, long port,
                                     int timeoutSeconds)
{
    const std::string quoted = host.find(':') == std::string::npos ? host : "\"" + host + "\"";
    const std::string text = protocol + " -h " + quoted + " -p " + std::to_string(port);
    if (protocol == "udp")
        return text;
    // Ice takes the milliseconds as an int.
    return text + " -t " + std::to_string(std::min(std::max(1, timeoutSeconds), 2147483) * 1000);
}

} // namespace zuicebounds
