/*
 * Fills the transfer interface with calls that do nothing or answer false, so an object of this
 * kind can be cloned and its kind visited, but it moves no file. Nothing here starts or uses the
 * base's task manager.
 */
#include "ZuFtpFileTransfer.h"

#include "ZuKindXml.h"

namespace zudeployer {

ZuFtpFileTransfer::ZuFtpFileTransfer() = default;

ZuFtpFileTransfer::ZuFtpFileTransfer(const ZuFtpFileTransfer &other) = default;

ZuFtpFileTransfer::~ZuFtpFileTransfer() = default;

ZuIFileTransfer *ZuFtpFileTransfer::Clone() const
{
    return new ZuFtpFileTransfer(*this);
}

bool ZuFtpFileTransfer::DownloadFile(const QString &, const ZuIFileTransferHelper &) const
{
    // Fails at once, with no log line and no report to a listener.
    return false;
}

bool ZuFtpFileTransfer::UploadFile(const QString &, const ZuIFileTransferHelper &) const
{
    return false;
}

TransferKind ZuFtpFileTransfer::GetTransferKind() const
{
    return TransferFtp;
}

void ZuFtpFileTransfer::SetServerAddress(const ZuIFileServerInitHelper &)
{
}

void ZuFtpFileTransfer::Initialize(const ZuIFileTransferHelper &, zuft::IFileTransListener *,
                                   zuft::IFileTransListener *)
{
}

void ZuFtpFileTransfer::LoopFields(FieldsLooper &looper) const
{
    ZuVisitKindField(looper, QStringLiteral("transferKind"), GetTransferKind());
}

} // namespace zudeployer
