#pragma once

#include "ZuDeployerKinds.h"
#include "zudeployer_global.h"

#include <QString>

class ZuFieldsObject;

namespace zuft {
class IFileTransListener;
}

namespace zudeployer {

class ZuIFileServerInitHelper;
class ZuIFileTransferHelper;

// How a project's files travel between this machine and the file server.
class ZUDEPLOYER_EXPORT ZuIFileTransfer
{
public:
    ZuIFileTransfer() = default;
    ZuIFileTransfer(const ZuIFileTransfer &) = default;
    ZuIFileTransfer &operator=(const ZuIFileTransfer &) = default;
    virtual ~ZuIFileTransfer() = default;

    // A copy with the same stored values and nothing running; owned by the caller.
    virtual ZuIFileTransfer *Clone() const = 0;
    // Fetches the file name into the helper's local folder; false when it was not handed over
    // (or, for a local copy, when the copy failed). The outcome of a queued file reaches the
    // download listener of Initialize.
    virtual bool DownloadFile(const QString &name, const ZuIFileTransferHelper &helper) const = 0;
    virtual bool UploadFile(const QString &name, const ZuIFileTransferHelper &helper) const = 0;
    virtual ZuFieldsObject *ToFieldsObject() const = 0;
    virtual TransferKind GetTransferKind() const = 0;
    virtual bool IsRunning() const = 0;
    virtual void SetServerAddress(const ZuIFileServerInitHelper &helper) = 0;
    // Starts the transfer on the helper's local folder. The listeners stay the caller's and must
    // outlive EndTransfer (or the transfer); either may be null.
    virtual void Initialize(const ZuIFileTransferHelper &helper, zuft::IFileTransListener *uploadListener,
                            zuft::IFileTransListener *downloadListener) = 0;
    // Stops what Initialize started; no report reaches the listeners afterwards.
    virtual void EndTransfer() = 0;

    // "ICE传输", "FTP传输", "HTTP传输", "本地复制"; "未知类型" for any other number.
    static QString s_GetTransferKindTitle(TransferKind kind);
};

} // namespace zudeployer
