#pragma once

#include "ConfigInitHelper_localConfig.h"

// The record of finished downloads: a local configuration read from and written to
// "download_config.xml". An empty name gives the download folder "update_download_files".
class ConfigInitHelper_Download : public ConfigInitHelper_localConfig
{
public:
    QString GetFilePath(const QString &name) const override;

    static QString RecordPath();
    static QString DownloadFolder();
};
