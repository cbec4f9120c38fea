#pragma once

#include "ZuACommandToFile.h"
#include "zudeployer_global.h"

namespace zudeployer {

// Registers a component with the system. This system keeps no register of components: after
// the name check the command logs that and succeeds. Runs once.
class ZUDEPLOYER_EXPORT ZuCommandRegister : public ZuACommandToFile
{
public:
    ZuCommandRegister();
    explicit ZuCommandRegister(const QString &fileName);
    ZuCommandRegister(const ZuCommandRegister &other);
    ~ZuCommandRegister() override;

    ZuICommand *Clone() const override;
    CommandKind GetCommandKind() const override;
    bool Execute(const ZuICommandUserExecute &user) const override;
    bool IsExecuteOnce() const override;
};

} // namespace zudeployer
