#pragma once

#include "ZuIConfigInitHelper.h"

// Configuration files in the working directory (the program's folder): "config.xml" and
// "web_config.xml" lie there under their own names.
class ConfigInitHelper_localConfig : public zudeployer::ZuIConfigInitHelper
{
public:
    // Working directory + "/" + name; the working directory itself for an empty name.
    QString GetFilePath(const QString &name) const override;
    bool OnBeforeLoad(const QString &name) const override;
    bool OnAfterStore(const QString &name) const override;

    // The working directory + "/" + name (the directory for an empty name).
    static QString InWorkingDirectory(const QString &name);
};
