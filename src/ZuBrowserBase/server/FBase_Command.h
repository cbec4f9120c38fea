#pragma once

#include "zubrowserbase_global.h"

class FCommand;
class FCommandDealer;

// A handler of one command id on a command server. Each connection has its own clones of the
// handlers, called in that connection's worker thread: a handler needs a lock only for state
// it shares with other clones.
class ZUBROWSERBASE_EXPORT FBase_Command
{
public:
    virtual ~FBase_Command();
    // The command id this handler serves.
    virtual unsigned char GetCommandID() const = 0;
    // Handles one received command; replies go through dealer->AddCommand.
    virtual void DealCommand(FCommand &command, FCommandDealer *dealer) = 0;
    // A new handler of the same kind, owned by the caller.
    virtual FBase_Command *Clone() const = 0;

    FBase_Command(const FBase_Command &other);
    FBase_Command &operator=(const FBase_Command &other);

protected:
    FBase_Command();
};
