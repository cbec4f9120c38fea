/*
 * Joins the listener to the Ice server: wraps it in a servant, starts the server with that and
 * remembers whether it worked.
 */
#include "ServerTranslater.h"
#include "zServerTranslater.h"

#include "ZuLog.h"

ServerTranslater::ServerTranslater(const std::string &host, long tcpPort, long udpPort,
                                   long sslPort, ServerTranslaterListener *listener)
    : m_server(std::make_unique<TranslaterServer>(host, tcpPort, udpPort, sslPort))
{
    // The handle counts references, so if Start fails the servant is released with it, and the
    // listener too.
    const zServerTranslaterPtr servant = new zServerTranslater(listener);
    m_serving = m_server->Start(servant);
    if (!m_serving)
        ZU_LOG(zulog::KindTrace, "tanslate_server_error");
}

ServerTranslater::~ServerTranslater() = default;

long ServerTranslater::boundPort(TranslaterServer::Transport transport) const
{
    return m_server->boundPort(transport);
}
