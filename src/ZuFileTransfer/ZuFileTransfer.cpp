/*
 * Builds a server or client in two steps, construction and then start or initialize, and hands out
 * the raw pointer only when the second step returned true. On false the unique_ptr still owns the
 * object, so its log is copied into message before the return destroys it. The shorter overloads
 * forward to the longer ones with a default last argument.
 */
#include "ZuFileTransfer.h"

#include "ZuFileClient.h"
#include "ZuFileServer.h"
#include "ZuIceRuntime.h"

#include <memory>

namespace zuft {

thread_local std::string ZuFileTransfer::message;

IFileSever *ZuFileTransfer::CreateServer(const std::string &host, long tcpPort, long udpPort,
                                         long sslPort, IIODevice &device, long threadPoolMax)
{
    return CreateServer(host, tcpPort, udpPort, sslPort, device, threadPoolMax, ZuIceRuntime::ServerPair);
}

IFileSever *ZuFileTransfer::CreateServer(const std::string &host, long tcpPort, long udpPort,
                                         long sslPort, IIODevice &device, long threadPoolMax,
                                         const std::string &pair)
{
    // Held by a unique_ptr so that an exception out of start deletes the server too, not only a
    // false return.
    auto server = std::make_unique<ZuFileServer>(host, tcpPort, udpPort, sslPort, threadPoolMax, pair);
    if (server->start(&device))
        return server.release();
    message = server->getLog();
    return nullptr;
}

IFileClient *ZuFileTransfer::CreateClient(const std::string &host, long tcpPort, long udpPort,
                                          long sslPort, DeliveryMode mode, int timeoutMs)
{
    return CreateClient(host, tcpPort, udpPort, sslPort, mode, timeoutMs, std::string());
}

IFileClient *ZuFileTransfer::CreateClient(const std::string &host, long tcpPort, long udpPort,
                                          long sslPort, DeliveryMode mode, int timeoutMs,
                                          const std::string &serverSubject)
{
    auto client = std::make_unique<ZuFileClient>(host, tcpPort, udpPort, sslPort, mode, timeoutMs,
                                                 serverSubject);
    if (client->initialize())
        return client.release();
    message = client->getLog();
    return nullptr;
}

} // namespace zuft
