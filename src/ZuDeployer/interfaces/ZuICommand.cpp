/*
 * Turns a command kind into its fixed Chinese title; being static, it needs no command object.
 */
#include "ZuICommand.h"

namespace zudeployer {

QString ZuICommand::s_GetCommandKindTitle(CommandKind kind)
{
    switch (kind) {
    case CommandClose: return QStringLiteral("关闭");
    case CommandOpen: return QStringLiteral("打开");
    case CommandRemove: return QStringLiteral("删除");
    case CommandRegister: return QStringLiteral("注册");
    case CommandUnRegister: return QStringLiteral("撤销注册");
    case CommandText: return QStringLiteral("文本命令");
    }
    // With no default branch in the switch, a number outside the cases lands here.
    return QStringLiteral("未知类型");
}

} // namespace zudeployer
