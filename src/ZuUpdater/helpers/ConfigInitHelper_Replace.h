#pragma once

#include "ConfigInitHelper_localConfig.h"

// The record of finished replacement steps: a local configuration read from and written to
// "replace_config.xml", whatever the name asked.
class ConfigInitHelper_Replace : public ConfigInitHelper_localConfig
{
public:
    QString GetFilePath(const QString &name) const override;

    static QString RecordPath();
};
