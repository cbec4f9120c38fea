#pragma once

#include "FileServerAddress.h"
#include "zudeployer_global.h"

namespace zudeployer {

// The server address given to a transfer's SetServerAddress.
class ZUDEPLOYER_EXPORT ZuIFileServerInitHelper
{
public:
    ZuIFileServerInitHelper() = default;
    ZuIFileServerInitHelper(const ZuIFileServerInitHelper &) = default;
    ZuIFileServerInitHelper &operator=(const ZuIFileServerInitHelper &) = default;
    virtual ~ZuIFileServerInitHelper() = default;

    virtual zuft::FileServerAddress GetServerAddress() const = 0;
};

} // namespace zudeployer
