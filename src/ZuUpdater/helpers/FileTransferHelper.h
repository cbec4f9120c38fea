#pragma once

#include "ZuIFileTransferHelper.h"

// How the updater's transfers name files: locally under a folder, on the server under the
// project's folder. Its default server is the updater's default file-server host with TCP and UDP
// port 10000 and SSL port 10001 (the host is also the folder of a local copy).
class FileTransferHelper : public zudeployer::ZuIFileTransferHelper
{
public:
    FileTransferHelper(const QString &localFolder, const QString &projectName);

    // Local folder + "/" + name; the local folder itself for an empty name.
    QString GetLocalFilePath(const QString &name) const override;
    // Project name + "/" + name; name alone without a project name.
    QString GetServerFilePath(const QString &name) const override;
    QString GetProjectName() const override;
    zuft::FileServerAddress GetDefaultServerAddress() const override;

private:
    QString m_localFolder;
    QString m_projectName;
};
