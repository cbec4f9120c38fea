#pragma once

#include "ZuACommandToFile.h"
#include "zudeployer_global.h"

namespace zudeployer {

// Closes every running copy of the program file (ZuRunningProgramCloser); a file that no
// process runs is closed at once. Runs at every update.
class ZUDEPLOYER_EXPORT ZuCommandClose : public ZuACommandToFile
{
public:
    ZuCommandClose();
    explicit ZuCommandClose(const QString &fileName);
    ZuCommandClose(const ZuCommandClose &other);
    ~ZuCommandClose() override;

    ZuICommand *Clone() const override;
    CommandKind GetCommandKind() const override;
    bool Execute(const ZuICommandUserExecute &user) const override;
    bool IsExecuteOnce() const override;
};

} // namespace zudeployer
