#pragma once

#include "zubrowserbase_global.h"
#include "ServerTranslaterListener.h"
#include "TranslaterServer.h"

#include <memory>
#include <string>

// The translation server a host program runs: serves the translation protocol as "theTranslater"
// on host with a TCP, a UDP and an SSL port (the browser's client expects 10005, 10005, 10006),
// asking the listener for each text. It serves from the end of the constructor until it is
// destroyed, on Ice's own threads; isServing() tells whether the set-up worked. The IceSSL files
// are read from "certs" under the working directory (IceSslSetup).
class ZUBROWSERBASE_EXPORT ServerTranslater
{
public:
    // Takes ownership of the listener, which lives as long as the servant.
    ServerTranslater(const std::string &host, long tcpPort, long udpPort, long sslPort,
                     ServerTranslaterListener *listener);
    ~ServerTranslater();

    ServerTranslater(const ServerTranslater &) = delete;
    ServerTranslater &operator=(const ServerTranslater &) = delete;

    bool isServing() const { return m_serving; }

    // The port served for a transport; with port 0 the one the system chose. 0 when not serving.
    long boundPort(TranslaterServer::Transport transport) const;

private:
    std::unique_ptr<TranslaterServer> m_server;
    bool m_serving = false;
};
