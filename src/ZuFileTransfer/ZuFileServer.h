#pragma once

#include "IFileSever.h"
#include "LogI.h"
#include "ZuHelloTimer.h"

#include <Ice/Communicator.h>

#include <memory>
#include <string>

namespace zuft {

// The Ice file server: an object adapter "FileTransfer" on a TCP, a UDP and an SSL endpoint of
// one host, serving one device through the "ZuFileWriter" and "ZuFileReader" servants. The
// IceSSL files are read from "certs" below the working directory; the server shows the pair
// "<pair>_pub.pem" / "<pair>_priv.pem". Made by ZuFileTransfer::CreateServer.
//
// What its peers may make it hold, and for how long, is bounded as for every server of the suite
// (zuicebounds::ZuServerBounds, with its 10 s idle bound): a connection that makes it hold more of
// its requests and of answers it has not taken than the bound is closed, and so are those that
// hold the most once all together hold more than the server's budget; a message must arrive within
// the idle bound and a connection idle that long is closed; one address, and all together, keep a
// bounded number of connections open. A sayHello waits on a timer of its own, not on a thread of
// the server's pool, and only so many wait at once (ZuHelloTimer).
class ZuFileServer : public IFileSever
{
public:
    ZuFileServer(const std::string &host, long tcpPort, long udpPort, long sslPort,
                 long threadPoolMax, const std::string &pair);
    // Destroys the communicator (waiting for running requests), waits for the hellos still waiting
    // to be answered, then deletes the device.
    ~ZuFileServer() override;
    ZuFileServer(const ZuFileServer &) = delete;
    ZuFileServer &operator=(const ZuFileServer &) = delete;

    // Ice failures of the set-up are logged and answered with false; a second start first takes
    // the running service down.
    bool start(IIODevice *device) override;
    std::string getLog() override;

private:
    // The adapter's endpoint text, or an empty text (with the reason logged) for a port outside
    // 0..65535.
    std::string endpointText() const;

    Ice::CommunicatorPtr _communicator;
    LogIPtr _logger;
    std::unique_ptr<ZuHelloTimer> _hellos;
    std::unique_ptr<IIODevice> _device;
    const std::string _host;
    const long _tcpPort;
    const long _udpPort;
    const long _sslPort;
    const long _threadPoolMax;
    const std::string _pair;
};

} // namespace zuft
