#pragma once

#include "DeliveryMode.h"
#include "IFileClient.h"
#include "IFileSever.h"
#include "IIODevice.h"
#include "zufiletransfer_global.h"

#include <string>

namespace zuft {

// Factories of the Ice file service.
class ZUFILETRANSFER_EXPORT ZuFileTransfer
{
public:
    // Starts an Ice file server over device on host with the three ports (0..65535; 0 lets the
    // system choose) and at most threadPoolMax dispatching threads. device must be a heap object
    // that nobody else deletes or shares (never one held by a QSharedPointer): the server takes
    // it over at once and deletes it with itself, so a failed CreateServer has deleted it too.
    // Returns the running server, which the caller deletes; null on failure, with Ice's text in
    // message.
    static IFileSever *CreateServer(const std::string &host, long tcpPort, long udpPort,
                                    long sslPort, IIODevice &device, long threadPoolMax);
    // The same, showing the pair "certs/<pair>_pub.pem" / "certs/<pair>_priv.pem" instead of the
    // suite's server pair: a publisher's file server shows its own, "publisher".
    static IFileSever *CreateServer(const std::string &host, long tcpPort, long udpPort,
                                    long sslPort, IIODevice &device, long threadPoolMax,
                                    const std::string &pair);

    // A client of the Ice file server at host with the three ports, sending in mode, each call
    // bounded by timeoutMs (0: no bound). Returns the initialised client, which the caller
    // deletes; null on failure (IceSSL files missing, ...), with Ice's text in message.
    static IFileClient *CreateClient(const std::string &host, long tcpPort, long udpPort,
                                     long sslPort, DeliveryMode mode, int timeoutMs);
    // The same, for a client of one server only: besides being signed by the authority, the
    // certificate the server shows must have the subject serverSubject (a distinguished name
    // such as "CN=ZuPublisher"; a certificate whose subject holds more parts passes too) and
    // name host among its subject alternative names. Only SSL connections carry certificates:
    // such a client is meant for the secure delivery modes.
    static IFileClient *CreateClient(const std::string &host, long tcpPort, long udpPort,
                                     long sslPort, DeliveryMode mode, int timeoutMs,
                                     const std::string &serverSubject);

    // The log text of the last CreateServer or CreateClient of this thread that failed; a later
    // success does not clear it. Kept per thread, so transfers that fail at the same time on
    // several threads each read their own.
    static thread_local std::string message;
};

} // namespace zuft
