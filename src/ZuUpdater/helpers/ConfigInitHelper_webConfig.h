#pragma once

#include "ConfigInitHelper_localConfig.h"
#include "FileWebConfigDownloadListener.h"

namespace zudeployer {
class ZuIFileTransfer;
}

// The published configuration: fetched from the file server into the working directory through
// the transfer that the local configuration names, then read from there. The transfer is started
// on the working directory when the helper is made and ended when it goes, so no report reaches
// its listener afterwards.
class ConfigInitHelper_webConfig : public ConfigInitHelper_localConfig
{
public:
    // transfer is borrowed and may be null; it must outlive the helper.
    ConfigInitHelper_webConfig(const QString &projectName, zudeployer::ZuIFileTransfer *transfer);
    ~ConfigInitHelper_webConfig() override;
    ConfigInitHelper_webConfig(const ConfigInitHelper_webConfig &) = delete;
    ConfigInitHelper_webConfig &operator=(const ConfigInitHelper_webConfig &) = delete;

    // Deletes the copy a former run left, downloads the file and waits, without time-out, until
    // the transfer reports it finished. False without a transfer, with one that may not be used
    // (ZuTransferTrust), or when the transfer does not take the file (or a local copy fails). A
    // failed download ends the process.
    bool OnBeforeLoad(const QString &name) const override;
    bool OnAfterStore(const QString &name) const override;

private:
    QString m_projectName;
    zudeployer::ZuIFileTransfer *m_transfer;
    mutable FileWebConfigDownloadListener m_listener;
};
