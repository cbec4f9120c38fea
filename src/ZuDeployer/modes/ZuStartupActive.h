#pragma once

#include "ZuAStartup.h"
#include "zudeployer_global.h"

namespace zudeployer {

// The start-up mode "主动启动" (kind 1); the two modes behave the same.
class ZUDEPLOYER_EXPORT ZuStartupActive : public ZuAStartup
{
public:
    ZuStartupActive();
    ZuStartupActive(const ZuStartupActive &other);
    ~ZuStartupActive() override;

    ZuIStartup *Clone() const override;
    StartupKind GetStartupKind() const override;
};

} // namespace zudeployer
