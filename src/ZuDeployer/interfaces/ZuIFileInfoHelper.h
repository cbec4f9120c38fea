#pragma once

#include "zudeployer_global.h"

#include <QString>

namespace zudeployer {

// Where a downloaded file lies, for a file's OnDownloaded.
class ZUDEPLOYER_EXPORT ZuIFileInfoHelper
{
public:
    ZuIFileInfoHelper() = default;
    ZuIFileInfoHelper(const ZuIFileInfoHelper &) = default;
    ZuIFileInfoHelper &operator=(const ZuIFileInfoHelper &) = default;
    virtual ~ZuIFileInfoHelper() = default;

    // The local path of a file name; the download folder itself for an empty name.
    virtual QString GetLocalFilePath(const QString &name) const = 0;
};

} // namespace zudeployer
