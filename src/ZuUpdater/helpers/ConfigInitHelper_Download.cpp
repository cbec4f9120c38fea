/*
 * Keeps the download record and the download folder side by side in the working directory.
 */
#include "ConfigInitHelper_Download.h"

QString ConfigInitHelper_Download::GetFilePath(const QString &name) const
{
    // The text of a non-empty name plays no part.
    return name.isEmpty() ? DownloadFolder() : RecordPath();
}

QString ConfigInitHelper_Download::RecordPath()
{
    return InWorkingDirectory(QStringLiteral("download_config.xml"));
}

QString ConfigInitHelper_Download::DownloadFolder()
{
    return InWorkingDirectory(QStringLiteral("update_download_files"));
}
