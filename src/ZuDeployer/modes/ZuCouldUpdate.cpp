/*
 * Lets the start-up commands run without waiting, then leaves the update to the user's answer.
 */
#include "ZuCouldUpdate.h"

#include "ZuIUpdateUserDefine.h"

namespace zudeployer {

ZuCouldUpdate::ZuCouldUpdate() = default;

ZuCouldUpdate::ZuCouldUpdate(const ZuCouldUpdate &other) = default;

ZuCouldUpdate::~ZuCouldUpdate() = default;

ZuIUpdate *ZuCouldUpdate::Clone() const
{
    return new ZuCouldUpdate(*this);
}

bool ZuCouldUpdate::IsStartupAfterUpdate(const ZuIUpdateUserDefine &) const
{
    return false;
}

bool ZuCouldUpdate::ConfirmUpdate(const ZuIUpdateUserDefine &user) const
{
    // The project name replaces %1, and the answer is returned unchanged: false means no update
    // now.
    return user.AskUser(QStringLiteral("%1有新版本，是否关闭并立即更新？").arg(user.GetProjectName()));
}

UpdateKind ZuCouldUpdate::GetUpdateKind() const
{
    return UpdateCould;
}

} // namespace zudeployer
