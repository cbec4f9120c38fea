/*
 * Turns an update kind into its fixed Chinese title; a number that matches no case gets the
 * fallback.
 */
#include "ZuIUpdate.h"

namespace zudeployer {

QString ZuIUpdate::s_GetUpdateKindTitle(UpdateKind kind)
{
    switch (kind) {
    case UpdateWait: return QStringLiteral("等待更新");
    case UpdateForce: return QStringLiteral("后台更新");
    case UpdateCould: return QStringLiteral("选择更新");
    }
    return QStringLiteral("未知类型");
}

} // namespace zudeployer
