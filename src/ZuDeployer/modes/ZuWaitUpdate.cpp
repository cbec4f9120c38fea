/*
 * Makes start-up wait for an update that goes ahead without a question.
 */
#include "ZuWaitUpdate.h"

namespace zudeployer {

ZuWaitUpdate::ZuWaitUpdate() = default;

ZuWaitUpdate::ZuWaitUpdate(const ZuWaitUpdate &other) = default;

ZuWaitUpdate::~ZuWaitUpdate() = default;

ZuIUpdate *ZuWaitUpdate::Clone() const
{
    return new ZuWaitUpdate(*this);
}

bool ZuWaitUpdate::IsStartupAfterUpdate(const ZuIUpdateUserDefine &) const
{
    // The one update mode here that returns true, holding the start-up commands back.
    return true;
}

bool ZuWaitUpdate::ConfirmUpdate(const ZuIUpdateUserDefine &) const
{
    // The user object stays unused, so nobody can decline here.
    return true;
}

UpdateKind ZuWaitUpdate::GetUpdateKind() const
{
    return UpdateWait;
}

} // namespace zudeployer
