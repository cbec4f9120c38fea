#pragma once

#include "ZuAStartup.h"
#include "zudeployer_global.h"

namespace zudeployer {

// The start-up mode "被动启动" (kind 0); the two modes behave the same.
class ZUDEPLOYER_EXPORT ZuStartupUnactive : public ZuAStartup
{
public:
    ZuStartupUnactive();
    ZuStartupUnactive(const ZuStartupUnactive &other);
    ~ZuStartupUnactive() override;

    ZuIStartup *Clone() const override;
    StartupKind GetStartupKind() const override;
};

} // namespace zudeployer
