#pragma once

#include "ZuAFileTransfer.h"
#include "zudeployer_global.h"

#include <QString>

namespace zudeployer {

// Downloads over HTTP from a web folder (kind 2): a file's address is url + "/" + its server name.
// Uploads go through a second transfer of any kind, written as the child element "upload".
class ZUDEPLOYER_EXPORT ZuHttpFileTransfer : public ZuAFileTransfer
{
public:
    ZuHttpFileTransfer();
    ZuHttpFileTransfer(const ZuHttpFileTransfer &other);
    ~ZuHttpFileTransfer() override;

    ZuIFileTransfer *Clone() const override;
    bool DownloadFile(const QString &name, const ZuIFileTransferHelper &helper) const override;
    // Through the upload transfer; false without one.
    bool UploadFile(const QString &name, const ZuIFileTransferHelper &helper) const override;
    TransferKind GetTransferKind() const override;
    bool IsRunning() const override;
    void SetServerAddress(const ZuIFileServerInitHelper &helper) override;
    void Initialize(const ZuIFileTransferHelper &helper, zuft::IFileTransListener *uploadListener,
                    zuft::IFileTransListener *downloadListener) override;
    void EndTransfer() override;

    // url, then transferKind.
    void LoopFields(FieldsLooper &looper) const override;
    bool ToXml(QDomElement &element) const override;
    // Also takes the first child element as the upload transfer of the kind it names; false
    // (with a log line) when that kind names no transfer class.
    bool FromXml(const QDomElement &element) override;

    const QString &getUrl() const { return m_url; }
    ZuIFileTransfer *getUploadTranfer() const { return m_upload; }
    // Destroys the upload transfer it replaces and takes over the new one (null allowed).
    void setUploadTransfer(ZuIFileTransfer *upload);

private:
    QString m_url;
    ZuIFileTransfer *m_upload = nullptr;
};

} // namespace zudeployer
