#pragma once

#include "ZuAUpdate.h"
#include "zudeployer_global.h"

namespace zudeployer {

// "等待更新" (kind 0): the program starts once the update is over; nobody is asked.
class ZUDEPLOYER_EXPORT ZuWaitUpdate : public ZuAUpdate
{
public:
    ZuWaitUpdate();
    ZuWaitUpdate(const ZuWaitUpdate &other);
    ~ZuWaitUpdate() override;

    ZuIUpdate *Clone() const override;
    bool IsStartupAfterUpdate(const ZuIUpdateUserDefine &user) const override;
    bool ConfirmUpdate(const ZuIUpdateUserDefine &user) const override;
    UpdateKind GetUpdateKind() const override;
};

} // namespace zudeployer
