#pragma once

#include "ZuACommandToFile.h"
#include "zudeployer_global.h"

namespace zudeployer {

// Opens the file: a program starts detached in the working directory, any other file goes to
// the desktop's default handler (ZuFileOpener). Runs at every update.
class ZUDEPLOYER_EXPORT ZuCommandOpen : public ZuACommandToFile
{
public:
    ZuCommandOpen();
    explicit ZuCommandOpen(const QString &fileName);
    ZuCommandOpen(const ZuCommandOpen &other);
    ~ZuCommandOpen() override;

    ZuICommand *Clone() const override;
    CommandKind GetCommandKind() const override;
    bool Execute(const ZuICommandUserExecute &user) const override;
    bool IsExecuteOnce() const override;
};

} // namespace zudeployer
