#pragma once

#include "ZuDeployerKinds.h"
#include "zudeployer_global.h"

#include <QList>
#include <QString>

class ZuFieldsObject;

namespace zudeployer {

class ZuICommand;

// How the served program is started: a list of start-up commands, run in order.
class ZUDEPLOYER_EXPORT ZuIStartup
{
public:
    ZuIStartup() = default;
    ZuIStartup(const ZuIStartup &) = default;
    ZuIStartup &operator=(const ZuIStartup &) = default;
    virtual ~ZuIStartup() = default;

    // A copy holding clones of the commands.
    virtual ZuIStartup *Clone() const = 0;
    virtual StartupKind GetStartupKind() const = 0;
    // Runs the commands in order, never retrying, and stops at the first that fails.
    virtual bool Execute() const = 0;
    virtual ZuFieldsObject *ToFieldsObject() const = 0;
    // Appends and takes over a command; null is ignored (and returned).
    virtual ZuICommand *InsertCommand(ZuICommand *command) = 0;
    virtual QList<ZuICommand *> &GetCommands() = 0;
    // Takes the command (by identity) out of the list without destroying it.
    virtual bool RemoveCommand(const ZuICommand *command) = 0;
    // RemoveCommand, then destroys the command when it was found.
    virtual bool DeleteCommand(ZuICommand *command) = 0;

    // "被动启动", "主动启动"; "未知类型" for any other number.
    static QString s_GetStratupKindTitle(StartupKind kind);
};

} // namespace zudeployer
