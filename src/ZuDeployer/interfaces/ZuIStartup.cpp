/*
 * Turns a start-up kind into its fixed Chinese title, with a fallback for unlisted numbers.
 */
#include "ZuIStartup.h"

namespace zudeployer {

QString ZuIStartup::s_GetStratupKindTitle(StartupKind kind)
{
    switch (kind) {
    case StartupUnactive: return QStringLiteral("被动启动");
    case StartupActive: return QStringLiteral("主动启动");
    }
    return QStringLiteral("未知类型");
}

} // namespace zudeployer
