#pragma once

#include "StartupData.h"
#include "ZuIStartup.h"
#include "zudeployer_global.h"

namespace zudeployer {

// The base of the start-up modes: its commands and their execution. The field loop holds only
// the kind ("startupKind").
class ZUDEPLOYER_EXPORT ZuAStartup : public ZuIStartup, public StartupData
{
public:
    ZuAStartup();
    ZuAStartup(const ZuAStartup &other);
    ~ZuAStartup() override;

    // Runs each command once, giving up at its first failure; false at the first command that
    // fails (the rest do not run), true when all succeeded or there are none.
    bool Execute() const override;
    ZuFieldsObject *ToFieldsObject() const override;
    ZuICommand *InsertCommand(ZuICommand *command) override;
    QList<ZuICommand *> &GetCommands() override;
    bool RemoveCommand(const ZuICommand *command) override;
    bool DeleteCommand(ZuICommand *command) override;

    void LoopFields(FieldsLooper &looper) const override;
};

} // namespace zudeployer
