#pragma once

#include "zubrowserbase_global.h"

#include <Ice/Communicator.h>
#include <Ice/ObjectAdapter.h>

#include <string>

// The Ice side of the translation server: a communicator with IceSSL and the object adapter
// "Translater" on a TCP, a UDP and an SSL endpoint, serving one servant as "theTranslater". What its
// peers may make it hold, and for how long, is bounded as for every server of the suite
// (zuicebounds::ZuServerBounds, with its 10 s idle bound); a connection idle that long is closed.
class ZUBROWSERBASE_EXPORT TranslaterServer
{
public:
    enum Transport { Tcp, Udp, Ssl };

    TranslaterServer(const std::string &host, long tcpPort, long udpPort, long sslPort);
    // Destroys the communicator: running requests end, the servant is released.
    ~TranslaterServer();

    TranslaterServer(const TranslaterServer &) = delete;
    TranslaterServer &operator=(const TranslaterServer &) = delete;

    // Sets up the communicator and the adapter and starts serving the servant. On any Ice failure
    // it logs, destroys what it started and returns false.
    bool Start(const Ice::ObjectPtr &servant);

    // The port the adapter listens on for a transport (the one asked for, or the one the system
    // chose for port 0); 0 when not serving.
    long boundPort(Transport transport) const;

private:
    void Destroy();

    Ice::CommunicatorPtr m_communicator;
    Ice::ObjectAdapterPtr m_adapter;
    std::string m_host;
    long m_tcpPort;
    long m_udpPort;
    long m_sslPort;
};
