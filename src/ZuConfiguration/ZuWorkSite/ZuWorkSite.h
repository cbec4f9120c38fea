#pragma once

#include "zuconfiguration_global.h"
#include "ZuAWorkSite.h"

namespace zuconfiguration {

// The work site; its identifier is empty, so channels are ".<Identify>".
class ZUCONFIGURATION_EXPORT ZuWorkSite : public ZuAWorkSite
{
public:
    using ZuAWorkSite::ZuAWorkSite;
    ~ZuWorkSite() override;

    ZuIdentify GetIdentify() const override;
};

} // namespace zuconfiguration
