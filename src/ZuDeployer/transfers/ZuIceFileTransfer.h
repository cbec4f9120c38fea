#pragma once

#include "FileServerAddress.h"
#include "ZuAFileTransfer.h"
#include "zudeployer_global.h"

namespace zudeployer {

// Transfers over the Ice file service (kind 0), both directions, over IceSSL only: the server's
// ssl port, its certificate checked against the installation's authority ("certs/cacert.pem"
// below the working directory; ZuSecureIceTransferThread). The tcp and udp ports are kept in the
// record but not used. Without a host it takes the helper's default file server (host and ports)
// when it is initialised.
class ZUDEPLOYER_EXPORT ZuIceFileTransfer : public ZuAFileTransfer
{
public:
    ZuIceFileTransfer();
    ZuIceFileTransfer(const ZuIceFileTransfer &other);
    ~ZuIceFileTransfer() override;

    ZuIFileTransfer *Clone() const override;
    bool DownloadFile(const QString &name, const ZuIFileTransferHelper &helper) const override;
    bool UploadFile(const QString &name, const ZuIFileTransferHelper &helper) const override;
    TransferKind GetTransferKind() const override;
    void SetServerAddress(const ZuIFileServerInitHelper &helper) override;
    void Initialize(const ZuIFileTransferHelper &helper, zuft::IFileTransListener *uploadListener,
                    zuft::IFileTransListener *downloadListener) override;

    // host, sslPort, tcpPort, udpPort, then transferKind.
    void LoopFields(FieldsLooper &looper) const override;

    const zuft::FileServerAddress &GetFileServerAddress() const { return m_address; }

private:
    zuft::FileServerAddress m_address;
};

} // namespace zudeployer
