#pragma once

#include "FileServerAddress.h"
#include "zudeployer_global.h"

#include <QString>

namespace zudeployer {

// Where a transfer reads and writes, and the server to use when the transfer names none.
class ZUDEPLOYER_EXPORT ZuIFileTransferHelper
{
public:
    ZuIFileTransferHelper() = default;
    ZuIFileTransferHelper(const ZuIFileTransferHelper &) = default;
    ZuIFileTransferHelper &operator=(const ZuIFileTransferHelper &) = default;
    virtual ~ZuIFileTransferHelper() = default;

    // The local path of a file name; the local folder itself for an empty name.
    virtual QString GetLocalFilePath(const QString &name) const = 0;
    // The name of a file on the server, without the ".xml" that transfers append.
    virtual QString GetServerFilePath(const QString &name) const = 0;
    virtual QString GetProjectName() const = 0;
    virtual zuft::FileServerAddress GetDefaultServerAddress() const = 0;
};

} // namespace zudeployer
