#include "ZuFileServer.h"

#include "ZuBoundedLogText.h"

#include "ZuFileReader.h"
#include "ZuFileWriter.h"
#include "ZuIceRuntime.h"
#include "ZuServerBounds.h"

#include <Ice/Ice.h>

namespace zuft {

ZuFileServer::ZuFileServer(const std::string &host, long tcpPort, long udpPort, long sslPort,
                           long threadPoolMax, const std::string &pair)
    : _host(host), _tcpPort(tcpPort), _udpPort(udpPort), _sslPort(sslPort),
      _threadPoolMax(threadPoolMax), _pair(pair)
{
}

ZuFileServer::~ZuFileServer()
{
    ZuIceRuntime::Destroy(_communicator);
    // Returns once the hellos still waiting have been answered (within the longest delay).
    _hellos.reset();
    _device.reset();
}

bool ZuFileServer::start(IIODevice *device)
{
    ZuIceRuntime::Destroy(_communicator);
    _hellos.reset();
    // The device is the server's from here on, whatever follows.
    if (device != _device.get())
        _device.reset(device);
    _logger = new LogI;
    _hellos = std::make_unique<ZuHelloTimer>(_logger);

    try {
        const std::string endpoints = endpointText();
        if (endpoints.empty())
            return false;
        Ice::InitializationData init;
        init.properties = ZuIceRuntime::MakeProperties(_pair);
        init.properties->setProperty("FileTransfer.Endpoints", endpoints);
        init.properties->setProperty("Ice.ThreadPool.Server.SizeMax",
                                     std::to_string(_threadPoolMax));
        // A connection on which nothing arrives for the bound is closed, as on every server of the
        // suite.
        zuicebounds::ZuServerBounds::setIdleClose(init.properties, "FileTransfer",
                                                  zuicebounds::ZuServerBounds::DefaultTimeoutSeconds);
        init.logger = _logger;
        // What peers may make the server hold (a peer that asks for reads and never takes the
        // answers, many of them together), and for how long.
        zuicebounds::ZuServerBounds::install(init);
        _communicator = Ice::initialize(init);
        // Its TLS connections count from the beginning of their handshakes.
        zuicebounds::ZuServerBounds::watch(_communicator);

        const Ice::ObjectAdapterPtr adapter = _communicator->createObjectAdapter("FileTransfer");
        adapter->add(new ZuFileWriter(_device.get(), _logger, _hellos.get()), Ice::stringToIdentity("ZuFileWriter"));
        adapter->add(new ZuFileReader(_device.get(), _logger), Ice::stringToIdentity("ZuFileReader"));
        adapter->activate();
    } catch (const IceUtil::Exception &e) {
        _logger->message(ZuIceRuntime::Describe(e));
        return false;
    }
    _logger->message(zulog::ZuBoundedLogText::ReadyMarker());
    return true;
}

std::string ZuFileServer::getLog()
{
    return _logger ? _logger->text() : std::string();
}

std::string ZuFileServer::endpointText() const
{
    for (const long port : {_tcpPort, _udpPort, _sslPort}) {
        if (port < 0 || port > 65535) {
            _logger->message("port out of range: " + std::to_string(port));
            return std::string();
        }
    }
    // A message half sent, or an answer the peer does not take, holds its connection no longer
    // than the endpoints' time-out.
    using zuicebounds::ZuServerBounds;
    return ZuServerBounds::endpoint("tcp", _host, _tcpPort) + ":" + ZuServerBounds::endpoint("udp", _host, _udpPort)
           + ":" + ZuServerBounds::endpoint("ssl", _host, _sslPort);
}

} // namespace zuft
