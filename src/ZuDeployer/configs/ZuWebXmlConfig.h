#pragma once

#include "ZuAXmlConfig.h"
#include "zudeployer_global.h"

namespace zudeployer {

// The published configuration (kind 1), in the file that the helper gives for
// "web_config.xml"; the helper fetches it before it is read and is told when it was written.
class ZUDEPLOYER_EXPORT ZuWebXmlConfig : public ZuAXmlConfig
{
public:
    ZuWebXmlConfig();
    // A deep copy of any XML configuration.
    explicit ZuWebXmlConfig(const ZuAXmlConfig &other);
    ~ZuWebXmlConfig() override;

    // False at once when the helper's OnBeforeLoad refuses; otherwise loads the file into what
    // the configuration holds (nothing is cleared first).
    bool Initialize(const ZuIConfigInitHelper &helper) override;
    // Writes the file (with the next version number when modified); the helper's OnAfterStore
    // then gives the result.
    bool Store(const ZuIConfigInitHelper &helper) const override;
    ConfigKind GetConfigKind() const override;
    // A new local configuration copied from this one.
    QSharedPointer<ZuIConfig> ToLocal() override;
    // Null: this is published already.
    QSharedPointer<ZuIConfig> ToWeb() override;
};

} // namespace zudeployer
