/*
 * Declares a transfer that accepts the same calls as the other kinds but has no state of its own.
 */
#pragma once

#include "ZuAFileTransfer.h"
#include "zudeployer_global.h"

namespace zudeployer {

// The FTP kind (1): present in configurations, but it moves nothing (every transfer fails).
class ZUDEPLOYER_EXPORT ZuFtpFileTransfer : public ZuAFileTransfer
{
public:
    ZuFtpFileTransfer();
    ZuFtpFileTransfer(const ZuFtpFileTransfer &other);
    ~ZuFtpFileTransfer() override;

    ZuIFileTransfer *Clone() const override;
    // Answers false whatever the name, even before Initialize, so callers must check the result
    // instead of waiting for a report.
    bool DownloadFile(const QString &name, const ZuIFileTransferHelper &helper) const override;
    bool UploadFile(const QString &name, const ZuIFileTransferHelper &helper) const override;
    TransferKind GetTransferKind() const override;
    void SetServerAddress(const ZuIFileServerInitHelper &helper) override;
    // Neither listener is kept or called, and the helper is not asked for anything.
    void Initialize(const ZuIFileTransferHelper &helper, zuft::IFileTransListener *uploadListener,
                    zuft::IFileTransListener *downloadListener) override;

    // transferKind.
    void LoopFields(FieldsLooper &looper) const override;
};

} // namespace zudeployer
