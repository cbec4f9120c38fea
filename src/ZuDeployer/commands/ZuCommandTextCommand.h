#pragma once

#include "ZuACommand.h"
#include "zudeployer_global.h"

#include <QString>

namespace zudeployer {

// Runs a command line in the working directory, without a shell (ZuProgramRunner), and waits
// for its end. It fails only when the program cannot be started or crashes; its exit code is
// logged. Runs once when isExecuteOnce is set.
class ZUDEPLOYER_EXPORT ZuCommandTextCommand : public ZuACommand
{
public:
    ZuCommandTextCommand();
    ZuCommandTextCommand(const QString &commandText, bool executeOnce);
    ZuCommandTextCommand(const ZuCommandTextCommand &other);
    ~ZuCommandTextCommand() override;

    ZuICommand *Clone() const override;
    CommandKind GetCommandKind() const override;
    bool Execute(const ZuICommandUserExecute &user) const override;
    void UserDefine(const ZuICommandUserDefine &define) override;
    bool IsExecuteOnce() const override;
    QString GetFileName() const override;
    QString GetCommandText() const override;

    // key, CommandKind, cmdText, then isExecuteOnce.
    void LoopFields(FieldsLooper &looper) const override;

private:
    QString m_commandText;
    bool m_executeOnce = false;
};

} // namespace zudeployer
