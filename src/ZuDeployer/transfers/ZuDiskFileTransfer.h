#pragma once

#include "ZuAFileTransfer.h"
#include "zudeployer_global.h"

#include <QString>

namespace zudeployer {

// A copy between the local folder and another folder of this machine (kind 3). The other folder
// is the host of the helper's default server address, taken at Initialize. A copy is made on the
// calling thread through a temporary file beside the target that then replaces it (an existing
// target is replaced whole, or kept whole when the copy fails). A finished copy is reported to the
// listener given to Initialize (download or upload) under the server name the other kinds use,
// as (size, size, finished); a failed copy answers false and reports nothing. The caller must not
// hold what its listener locks while it calls DownloadFile or UploadFile. EndTransfer forgets the
// folder and the listeners: copies fail until the next Initialize.
class ZUDEPLOYER_EXPORT ZuDiskFileTransfer : public ZuAFileTransfer
{
public:
    ZuDiskFileTransfer();
    // The folder and the listeners are not copied: a copy gets them at Initialize.
    ZuDiskFileTransfer(const ZuDiskFileTransfer &other);
    ~ZuDiskFileTransfer() override;

    ZuIFileTransfer *Clone() const override;
    bool DownloadFile(const QString &name, const ZuIFileTransferHelper &helper) const override;
    bool UploadFile(const QString &name, const ZuIFileTransferHelper &helper) const override;
    TransferKind GetTransferKind() const override;
    bool IsRunning() const override;
    void SetServerAddress(const ZuIFileServerInitHelper &helper) override;
    void Initialize(const ZuIFileTransferHelper &helper, zuft::IFileTransListener *uploadListener,
                    zuft::IFileTransListener *downloadListener) override;
    void EndTransfer() override;

    // transferKind.
    void LoopFields(FieldsLooper &looper) const override;

    const QString &getDestDiskPath() const { return m_folder; }

private:
    // Copies name from one folder to the other and reports the end to listener.
    bool Copy(const QString &name, const ZuIFileTransferHelper &helper, bool download) const;
    static bool CopyReplacing(const QString &source, const QString &target);

    QString m_folder;
    zuft::IFileTransListener *m_uploadListener = nullptr;
    zuft::IFileTransListener *m_downloadListener = nullptr;
};

} // namespace zudeployer
