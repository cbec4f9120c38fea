#pragma once

#include "ZuACommandToFile.h"
#include "zudeployer_global.h"

namespace zudeployer {

// Deletes the file; a name that names nothing succeeds at once. A folder is not deleted (the
// attempt fails). Runs once.
class ZUDEPLOYER_EXPORT ZuCommandRemove : public ZuACommandToFile
{
public:
    ZuCommandRemove();
    explicit ZuCommandRemove(const QString &fileName);
    ZuCommandRemove(const ZuCommandRemove &other);
    ~ZuCommandRemove() override;

    ZuICommand *Clone() const override;
    CommandKind GetCommandKind() const override;
    bool Execute(const ZuICommandUserExecute &user) const override;
    bool IsExecuteOnce() const override;
};

} // namespace zudeployer
