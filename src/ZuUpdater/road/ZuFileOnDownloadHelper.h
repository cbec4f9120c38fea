#pragma once

#include "ZuIFileInfoHelper.h"

// Where a downloaded file lies: the download folder + "/" + its name.
class ZuFileOnDownloadHelper : public zudeployer::ZuIFileInfoHelper
{
public:
    explicit ZuFileOnDownloadHelper(const QString &folder);

    // Folder + "/" + name; the folder itself for an empty name.
    QString GetLocalFilePath(const QString &name) const override;

    // Deletes a downloaded file that must not be used, with the partial and verify files a
    // transfer keeps beside it, so that the next run fetches it from scratch.
    void RemoveDownloaded(const QString &name) const;

private:
    QString m_folder;
};
