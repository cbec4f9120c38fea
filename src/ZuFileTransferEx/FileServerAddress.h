#pragma once

#include "zufiletransferex_global.h"

#include <QString>

namespace zuft {

// The Ice file server a transfer talks to, in the argument order of ZuFileTransfer::CreateClient.
// Copied by value.
struct ZUFILETRANSFEREX_EXPORT FileServerAddress
{
    FileServerAddress() = default;
    FileServerAddress(const QString &host, long tcpPort, long udpPort, long sslPort)
        : host(host), tcpPort(tcpPort), udpPort(udpPort), sslPort(sslPort)
    {
    }

    QString host;
    long tcpPort = 0;
    long udpPort = 0;
    long sslPort = 0;
};

} // namespace zuft
