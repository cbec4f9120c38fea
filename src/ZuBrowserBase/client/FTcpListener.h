#pragma once

#include "zubrowserbase_global.h"
#include "FCommand.h"

// Receives every command a command client gets back from its server, after the client's
// RecvCommand signal. Set with FTcpClient::SetTcpListener, which takes ownership.
class ZUBROWSERBASE_EXPORT FTcpListener
{
public:
    virtual ~FTcpListener() = default;
    virtual void OnRecvCommand(FCommand command) = 0;
};
