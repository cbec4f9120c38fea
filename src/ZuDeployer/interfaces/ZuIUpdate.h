#pragma once

#include "ZuDeployerKinds.h"
#include "zudeployer_global.h"

#include <QString>

class ZuFieldsObject;

namespace zudeployer {

class ZuIUpdateUserDefine;

// How an update is applied: whether the program starts after it, and whether the user is asked.
class ZUDEPLOYER_EXPORT ZuIUpdate
{
public:
    ZuIUpdate() = default;
    ZuIUpdate(const ZuIUpdate &) = default;
    ZuIUpdate &operator=(const ZuIUpdate &) = default;
    virtual ~ZuIUpdate() = default;

    virtual ZuIUpdate *Clone() const = 0;
    // True when the start-up commands wait until the update is over.
    virtual bool IsStartupAfterUpdate(const ZuIUpdateUserDefine &user) const = 0;
    // True when the update is to go ahead now.
    virtual bool ConfirmUpdate(const ZuIUpdateUserDefine &user) const = 0;
    virtual ZuFieldsObject *ToFieldsObject() const = 0;
    virtual UpdateKind GetUpdateKind() const = 0;

    // "等待更新", "后台更新", "选择更新"; "未知类型" for any other number.
    static QString s_GetUpdateKindTitle(UpdateKind kind);
};

} // namespace zudeployer
