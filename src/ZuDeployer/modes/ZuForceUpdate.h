#pragma once

#include "ZuAUpdate.h"
#include "zudeployer_global.h"

namespace zudeployer {

// "后台更新" (kind 1): the program starts first and the update runs behind it; nobody is asked.
class ZUDEPLOYER_EXPORT ZuForceUpdate : public ZuAUpdate
{
public:
    ZuForceUpdate();
    ZuForceUpdate(const ZuForceUpdate &other);
    ~ZuForceUpdate() override;

    ZuIUpdate *Clone() const override;
    bool IsStartupAfterUpdate(const ZuIUpdateUserDefine &user) const override;
    bool ConfirmUpdate(const ZuIUpdateUserDefine &user) const override;
    UpdateKind GetUpdateKind() const override;
};

} // namespace zudeployer
