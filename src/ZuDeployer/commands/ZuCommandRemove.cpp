/*
 * Supplies the deleting action to ExecuteOnFile, treating a missing file as already done.
 */
#include "ZuCommandRemove.h"

#include <QFile>
#include <QFileInfo>

namespace zudeployer {

ZuCommandRemove::ZuCommandRemove() = default;

ZuCommandRemove::ZuCommandRemove(const QString &fileName)
    : ZuACommandToFile(fileName)
{
}

ZuCommandRemove::ZuCommandRemove(const ZuCommandRemove &other) = default;

ZuCommandRemove::~ZuCommandRemove() = default;

ZuICommand *ZuCommandRemove::Clone() const
{
    return new ZuCommandRemove(*this);
}

CommandKind ZuCommandRemove::GetCommandKind() const
{
    return CommandRemove;
}

bool ZuCommandRemove::Execute(const ZuICommandUserExecute &user) const
{
    return ExecuteOnFile(user, "remove command", QStringLiteral("删除失败！"), [](const QString &path) {
        const QFileInfo info(path);
        // exists() follows links and is false for a link whose target is gone; the isSymLink test
        // keeps such a link from passing as missing, so remove still deletes the link itself.
        if (!info.exists() && !info.isSymLink())
            return true;
        return QFile::remove(path);
    });
}

bool ZuCommandRemove::IsExecuteOnce() const
{
    return true;
}

} // namespace zudeployer
