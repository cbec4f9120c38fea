/*
 * Passes ExecuteOnFile an action that logs the path and reports success, which leaves a refused
 * name as the reason for the user to be asked.
 */
#include "ZuCommandUnRegister.h"

#include "ZuLog.h"

namespace zudeployer {

ZuCommandUnRegister::ZuCommandUnRegister() = default;

ZuCommandUnRegister::ZuCommandUnRegister(const QString &fileName)
    : ZuACommandToFile(fileName)
{
}

ZuCommandUnRegister::ZuCommandUnRegister(const ZuCommandUnRegister &other) = default;

ZuCommandUnRegister::~ZuCommandUnRegister() = default;

ZuICommand *ZuCommandUnRegister::Clone() const
{
    return new ZuCommandUnRegister(*this);
}

CommandKind ZuCommandUnRegister::GetCommandKind() const
{
    return CommandUnRegister;
}

bool ZuCommandUnRegister::Execute(const ZuICommandUserExecute &user) const
{
    return ExecuteOnFile(user, "unregister command", QStringLiteral("卸载失败！"), [](const QString &path) {
        ZU_LOG(zulog::KindInfo, "%s: nothing to unregister on this system", qUtf8Printable(path));
        return true;
    });
}

bool ZuCommandUnRegister::IsExecuteOnce() const
{
    // Once the other configuration holds an equal command, FinalCommands in ZuAConfig skips this
    // one; a command with a different key is not equal and still runs.
    return true;
}

} // namespace zudeployer
