#pragma once

#include "FileTransferTool.h"
#include "zudeployer_global.h"

namespace zudeployer {

// The starter the Ice transfer kind gives its task manager: uploads and downloads of the Ice
// file server run as ZuSecureIceTransferThread, over IceSSL only.
class ZUDEPLOYER_EXPORT ZuSecureIceTransferTool : public zuft::FileTransferTool
{
public:
    QSharedPointer<ZuMutex> StartUpload(std::shared_ptr<zuft::File> file, QSharedPointer<zuft::IIODevice> local,
                                        const zuft::FileServerAddress &address, const ZuForceEndFlag &forceEnd,
                                        zuft::IFileTransListener *listener) override;
    QSharedPointer<ZuMutex> StartIceDownload(std::shared_ptr<zuft::File> file, QSharedPointer<zuft::IIODevice> local,
                                             const zuft::FileServerAddress &address, const ZuForceEndFlag &forceEnd,
                                             zuft::IFileTransListener *listener) override;
};

} // namespace zudeployer
