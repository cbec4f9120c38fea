/*
 * Supplies the closing action to ExecuteOnFile, which gives it the checked path; a false result
 * from Close counts as a failed attempt.
 */
#include "ZuCommandClose.h"

#include "ZuRunningProgramCloser.h"

namespace zudeployer {

ZuCommandClose::ZuCommandClose() = default;

ZuCommandClose::ZuCommandClose(const QString &fileName)
    : ZuACommandToFile(fileName)
{
}

ZuCommandClose::ZuCommandClose(const ZuCommandClose &other) = default;

ZuCommandClose::~ZuCommandClose() = default;

ZuICommand *ZuCommandClose::Clone() const
{
    return new ZuCommandClose(*this);
}

CommandKind ZuCommandClose::GetCommandKind() const
{
    return CommandClose;
}

bool ZuCommandClose::Execute(const ZuICommandUserExecute &user) const
{
    return ExecuteOnFile(user, "close command", QStringLiteral("关闭失败！"), [](const QString &path) {
        return ZuRunningProgramCloser(path).Close();
    });
}

bool ZuCommandClose::IsExecuteOnce() const
{
    // FinalCommands in ZuAConfig therefore keeps this command even when the other configuration
    // holds an equal one.
    return false;
}

} // namespace zudeployer
