/*
 * Leads every name, an empty one too, to the one replacement record.
 */
#include "ConfigInitHelper_Replace.h"

QString ConfigInitHelper_Replace::GetFilePath(const QString &) const
{
    return RecordPath();
}

QString ConfigInitHelper_Replace::RecordPath()
{
    return InWorkingDirectory(QStringLiteral("replace_config.xml"));
}
