#pragma once

#include "zudeployer_global.h"

// The marker class of the deployer library: no data, no behaviour.
class ZUDEPLOYER_EXPORT ZuDeployer
{
public:
    ZuDeployer();
    ZuDeployer(const ZuDeployer &other);
    ~ZuDeployer();
    ZuDeployer &operator=(const ZuDeployer &other);
};
