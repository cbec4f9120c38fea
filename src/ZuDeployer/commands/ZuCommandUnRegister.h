#pragma once

#include "ZuACommandToFile.h"
#include "zudeployer_global.h"

namespace zudeployer {

// Unregisters a component from the system. This system keeps no register of components: after
// the name check the command logs that and succeeds. Runs once.
class ZUDEPLOYER_EXPORT ZuCommandUnRegister : public ZuACommandToFile
{
public:
    ZuCommandUnRegister();
    explicit ZuCommandUnRegister(const QString &fileName);
    ZuCommandUnRegister(const ZuCommandUnRegister &other);
    ~ZuCommandUnRegister() override;

    ZuICommand *Clone() const override;
    CommandKind GetCommandKind() const override;
    bool Execute(const ZuICommandUserExecute &user) const override;
    bool IsExecuteOnce() const override;
};

} // namespace zudeployer
