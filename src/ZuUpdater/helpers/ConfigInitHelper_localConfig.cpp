/*
 * Turns configuration names into paths in the working directory, with load and store hooks that
 * simply agree.
 */
#include "ConfigInitHelper_localConfig.h"

#include <QDir>

QString ConfigInitHelper_localConfig::GetFilePath(const QString &name) const
{
    return InWorkingDirectory(name);
}

bool ConfigInitHelper_localConfig::OnBeforeLoad(const QString &) const
{
    return true;
}

bool ConfigInitHelper_localConfig::OnAfterStore(const QString &) const
{
    return true;
}

QString ConfigInitHelper_localConfig::InWorkingDirectory(const QString &name)
{
    // Read anew at each call, so the paths follow a later change of directory.
    const QString folder = QDir::currentPath();
    return name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
}
