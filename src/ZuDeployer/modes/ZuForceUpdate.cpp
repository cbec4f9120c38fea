/*
 * Answers both update questions with constants, so the user object is not consulted.
 */
#include "ZuForceUpdate.h"

namespace zudeployer {

ZuForceUpdate::ZuForceUpdate() = default;

ZuForceUpdate::ZuForceUpdate(const ZuForceUpdate &other) = default;

ZuForceUpdate::~ZuForceUpdate() = default;

ZuIUpdate *ZuForceUpdate::Clone() const
{
    return new ZuForceUpdate(*this);
}

bool ZuForceUpdate::IsStartupAfterUpdate(const ZuIUpdateUserDefine &) const
{
    // The start-up commands need not wait for the update.
    return false;
}

bool ZuForceUpdate::ConfirmUpdate(const ZuIUpdateUserDefine &) const
{
    // Goes ahead at once, unlike ZuCouldUpdate, which returns the user's answer.
    return true;
}

UpdateKind ZuForceUpdate::GetUpdateKind() const
{
    return UpdateForce;
}

} // namespace zudeployer
