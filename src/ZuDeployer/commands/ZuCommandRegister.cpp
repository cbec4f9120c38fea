/*
 * Plugs an action that logs and succeeds into ExecuteOnFile, so the name check is the step that
 * can fail an attempt.
 */
#include "ZuCommandRegister.h"

#include "ZuLog.h"

namespace zudeployer {

ZuCommandRegister::ZuCommandRegister() = default;

ZuCommandRegister::ZuCommandRegister(const QString &fileName)
    : ZuACommandToFile(fileName)
{
}

ZuCommandRegister::ZuCommandRegister(const ZuCommandRegister &other) = default;

ZuCommandRegister::~ZuCommandRegister() = default;

ZuICommand *ZuCommandRegister::Clone() const
{
    return new ZuCommandRegister(*this);
}

CommandKind ZuCommandRegister::GetCommandKind() const
{
    return CommandRegister;
}

bool ZuCommandRegister::Execute(const ZuICommandUserExecute &user) const
{
    return ExecuteOnFile(user, "register command", QStringLiteral("注册失败！"), [](const QString &path) {
        ZU_LOG(zulog::KindInfo, "%s: nothing to register on this system", qUtf8Printable(path));
        return true;
    });
}

bool ZuCommandRegister::IsExecuteOnce() const
{
    // Lets ZuAConfig leave the command out when the other configuration already holds one with the
    // same key and fields.
    return true;
}

} // namespace zudeployer
