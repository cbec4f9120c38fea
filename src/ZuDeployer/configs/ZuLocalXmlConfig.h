#pragma once

#include "ZuAXmlConfig.h"
#include "zudeployer_global.h"

namespace zudeployer {

// The configuration of the installed program (kind 0), in the file that the helper gives for
// "config.xml". The updater also keeps its records of finished work in this kind, through
// helpers that map the name to other files.
class ZUDEPLOYER_EXPORT ZuLocalXmlConfig : public ZuAXmlConfig
{
public:
    ZuLocalXmlConfig();
    // A deep copy of any XML configuration.
    explicit ZuLocalXmlConfig(const ZuAXmlConfig &other);
    ~ZuLocalXmlConfig() override;

    // Clears the configuration, sets the version to 0 and loads the file; false when it cannot
    // be read (the configuration then stays cleared).
    bool Initialize(const ZuIConfigInitHelper &helper) override;
    // Writes the file, with the next version number when the configuration was modified.
    bool Store(const ZuIConfigInitHelper &helper) const override;
    ConfigKind GetConfigKind() const override;
    // Null: this is local already.
    QSharedPointer<ZuIConfig> ToLocal() override;
    // A new published configuration copied from this one.
    QSharedPointer<ZuIConfig> ToWeb() override;
};

} // namespace zudeployer
