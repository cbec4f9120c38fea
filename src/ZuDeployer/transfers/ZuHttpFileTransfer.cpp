/*
 * Splits the two directions. Downloads go through PushDownload, with the task manager started on
 * m_url, while uploads are handed to an optional nested transfer that this object owns. Starting,
 * ending and the running state therefore cover both halves, with a null test before the nested one
 * is used. The record follows the same split: its own fields, plus a child element from which
 * FromXml rebuilds the nested transfer.
 */
#include "ZuHttpFileTransfer.h"

#include "FileExchangeTaskManager.h"
#include "ZuDeployerFactories.h"
#include "ZuForwardingTransListener.h"
#include "ZuIFileServerInitHelper.h"
#include "ZuIFileTransferHelper.h"
#include "ZuKindXml.h"

namespace zudeployer {

ZuHttpFileTransfer::ZuHttpFileTransfer() = default;

// The upload transfer is cloned, not shared: each object deletes its own, so a shared pointer
// would be deleted twice.
ZuHttpFileTransfer::ZuHttpFileTransfer(const ZuHttpFileTransfer &other)
    : ZuAFileTransfer(other)
    , m_url(other.m_url)
    , m_upload(other.m_upload ? other.m_upload->Clone() : nullptr)
{
}

ZuHttpFileTransfer::~ZuHttpFileTransfer()
{
    // Must come before the delete, because EndTransfer still calls into m_upload.
    EndTransfer();
    delete m_upload;
}

ZuIFileTransfer *ZuHttpFileTransfer::Clone() const
{
    return new ZuHttpFileTransfer(*this);
}

bool ZuHttpFileTransfer::DownloadFile(const QString &name, const ZuIFileTransferHelper &helper) const
{
    return PushDownload(name, helper);
}

bool ZuHttpFileTransfer::UploadFile(const QString &name, const ZuIFileTransferHelper &helper) const
{
    return m_upload && m_upload->UploadFile(name, helper);
}

TransferKind ZuHttpFileTransfer::GetTransferKind() const
{
    return TransferHttp;
}

bool ZuHttpFileTransfer::IsRunning() const
{
    return ZuAFileTransfer::IsRunning() || (m_upload && m_upload->IsRunning());
}

void ZuHttpFileTransfer::SetServerAddress(const ZuIFileServerInitHelper &helper)
{
    m_url = helper.GetServerAddress().host;
}

void ZuHttpFileTransfer::Initialize(const ZuIFileTransferHelper &helper, zuft::IFileTransListener *uploadListener,
                                    zuft::IFileTransListener *downloadListener)
{
    if (m_url.isEmpty())
        m_url = helper.GetDefaultServerAddress().host;
    if (m_upload)
        m_upload->Initialize(helper, uploadListener, nullptr);
    // Asks the manager and not IsRunning(), which also counts the upload transfer initialised just
    // above: once that one runs, the download side would never be started.
    if (Manager().IsRunning())
        return;
    Manager().Start(MakeLocalDevice(helper), m_url, ZuForwardingTransListener::ForwardTo(uploadListener),
                    ZuForwardingTransListener::ForwardTo(downloadListener));
}

void ZuHttpFileTransfer::EndTransfer()
{
    ZuAFileTransfer::EndTransfer();
    if (m_upload)
        m_upload->EndTransfer();
}

void ZuHttpFileTransfer::LoopFields(FieldsLooper &looper) const
{
    looper.Visit(QStringLiteral("url"), m_url)
        && ZuVisitKindField(looper, QStringLiteral("transferKind"), GetTransferKind());
}

bool ZuHttpFileTransfer::ToXml(QDomElement &element) const
{
    ZuAFileTransfer::ToXml(element);
    if (m_upload)
        ZuAppendRecordElement(element, QStringLiteral("upload"), *m_upload->ToFieldsObject());
    return true;
}

bool ZuHttpFileTransfer::FromXml(const QDomElement &element)
{
    ZuAFileTransfer::FromXml(element);
    const QDomElement child = element.firstChildElement();
    // A record without a child is valid and leaves the present upload transfer in place.
    if (child.isNull())
        return true;
    ZuIFileTransfer *upload = ZuCreateFromElement<TransferKind, ZuIFileTransfer>(
        child, QStringLiteral("transferKind"), &g_RegisterTransfers);
    if (!upload)
        return false;
    setUploadTransfer(upload);
    return true;
}

void ZuHttpFileTransfer::setUploadTransfer(ZuIFileTransfer *upload)
{
    // Setting the same pointer again must not delete the object that is about to be kept.
    if (upload == m_upload)
        return;
    delete m_upload;
    m_upload = upload;
}

} // namespace zudeployer
