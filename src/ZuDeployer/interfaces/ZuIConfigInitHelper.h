#pragma once

#include "zudeployer_global.h"

#include <QString>

namespace zudeployer {

// The host's answer to where a configuration file lies and what happens around reading and
// writing it.
class ZUDEPLOYER_EXPORT ZuIConfigInitHelper
{
public:
    ZuIConfigInitHelper() = default;
    ZuIConfigInitHelper(const ZuIConfigInitHelper &) = default;
    ZuIConfigInitHelper &operator=(const ZuIConfigInitHelper &) = default;
    virtual ~ZuIConfigInitHelper() = default;

    // The full path of a configuration file name ("config.xml", "web_config.xml").
    virtual QString GetFilePath(const QString &name) const = 0;
    // Called before the published configuration is read; false stops the load.
    virtual bool OnBeforeLoad(const QString &name) const = 0;
    // Called after the published configuration was written; its answer is the store's result.
    virtual bool OnAfterStore(const QString &name) const = 0;
};

} // namespace zudeployer
