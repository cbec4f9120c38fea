#pragma once

#include "ZuFieldsObject.h"
#include "zudeployer_global.h"

namespace zudeployer {

// The stored part of a transfer; each kind's field loop names its own values.
class ZUDEPLOYER_EXPORT FileTransferData : public ZuFieldsObject
{
public:
    FileTransferData();
    FileTransferData(const FileTransferData &other);
    FileTransferData &operator=(const FileTransferData &other);
    ~FileTransferData() override;
};

} // namespace zudeployer
