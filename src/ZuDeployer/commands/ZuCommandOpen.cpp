/*
 * Supplies the opening action to ExecuteOnFile; a false result from ZuFileOpener makes the user
 * decide between another attempt and giving up.
 */
#include "ZuCommandOpen.h"

#include "ZuFileOpener.h"

#include <QDir>

namespace zudeployer {

ZuCommandOpen::ZuCommandOpen() = default;

ZuCommandOpen::ZuCommandOpen(const QString &fileName)
    : ZuACommandToFile(fileName)
{
}

ZuCommandOpen::ZuCommandOpen(const ZuCommandOpen &other) = default;

ZuCommandOpen::~ZuCommandOpen() = default;

ZuICommand *ZuCommandOpen::Clone() const
{
    return new ZuCommandOpen(*this);
}

CommandKind ZuCommandOpen::GetCommandKind() const
{
    return CommandOpen;
}

bool ZuCommandOpen::Execute(const ZuICommandUserExecute &user) const
{
    return ExecuteOnFile(user, "open command", QStringLiteral("打开失败！"), [](const QString &path) {
        return ZuFileOpener::Open(path, QDir::currentPath());
    });
}

bool ZuCommandOpen::IsExecuteOnce() const
{
    // An equal command in the other configuration does not suppress this one, as ZuAConfig drops
    // only commands that answer true here.
    return false;
}

} // namespace zudeployer
