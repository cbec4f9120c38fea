#pragma once

#include "zudeployer_global.h"

#include <QString>

namespace zudeployer {

// The user's side of an update mode: the answer to the update question and the project name
// shown in it.
class ZUDEPLOYER_EXPORT ZuIUpdateUserDefine
{
public:
    ZuIUpdateUserDefine() = default;
    ZuIUpdateUserDefine(const ZuIUpdateUserDefine &) = default;
    ZuIUpdateUserDefine &operator=(const ZuIUpdateUserDefine &) = default;
    virtual ~ZuIUpdateUserDefine() = default;

    virtual bool AskUser(const QString &question) const = 0;
    virtual QString GetProjectName() const = 0;
};

} // namespace zudeployer
