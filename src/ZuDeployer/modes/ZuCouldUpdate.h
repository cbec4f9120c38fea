#pragma once

#include "ZuAUpdate.h"
#include "zudeployer_global.h"

namespace zudeployer {

// "选择更新" (kind 2): the program starts first, then the user is asked whether to update now.
class ZUDEPLOYER_EXPORT ZuCouldUpdate : public ZuAUpdate
{
public:
    ZuCouldUpdate();
    ZuCouldUpdate(const ZuCouldUpdate &other);
    ~ZuCouldUpdate() override;

    ZuIUpdate *Clone() const override;
    bool IsStartupAfterUpdate(const ZuIUpdateUserDefine &user) const override;
    bool ConfirmUpdate(const ZuIUpdateUserDefine &user) const override;
    UpdateKind GetUpdateKind() const override;
};

} // namespace zudeployer
