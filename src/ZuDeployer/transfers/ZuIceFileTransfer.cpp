/*
 * Runs both directions through one task manager, which Initialize starts with a single server
 * address. The address comes from the record, from SetServerAddress or, failing both, from the
 * helper's default. Initialize also gives the manager the tool that makes its transfers run over
 * IceSSL.
 */
#include "ZuIceFileTransfer.h"

#include "FileExchangeTaskManager.h"
#include "ZuForwardingTransListener.h"
#include "ZuIFileServerInitHelper.h"
#include "ZuIFileTransferHelper.h"
#include "ZuKindXml.h"
#include "ZuSecureIceTransferTool.h"

namespace zudeployer {

ZuIceFileTransfer::ZuIceFileTransfer() = default;

ZuIceFileTransfer::ZuIceFileTransfer(const ZuIceFileTransfer &other) = default;

ZuIceFileTransfer::~ZuIceFileTransfer() = default;

ZuIFileTransfer *ZuIceFileTransfer::Clone() const
{
    return new ZuIceFileTransfer(*this);
}

bool ZuIceFileTransfer::DownloadFile(const QString &name, const ZuIFileTransferHelper &helper) const
{
    return PushDownload(name, helper);
}

bool ZuIceFileTransfer::UploadFile(const QString &name, const ZuIFileTransferHelper &helper) const
{
    return PushUpload(name, helper);
}

TransferKind ZuIceFileTransfer::GetTransferKind() const
{
    return TransferIce;
}

void ZuIceFileTransfer::SetServerAddress(const ZuIFileServerInitHelper &helper)
{
    m_address = helper.GetServerAddress();
}

void ZuIceFileTransfer::Initialize(const ZuIFileTransferHelper &helper, zuft::IFileTransListener *uploadListener,
                                   zuft::IFileTransListener *downloadListener)
{
    // Only the host decides, and the address is replaced as a whole: with an empty host and an
    // sslPort of 5000, the 5000 is lost and the default's port is used.
    if (m_address.host.isEmpty())
        m_address = helper.GetDefaultServerAddress();
    // A repeated call while running keeps the present tool and listeners.
    if (IsRunning())
        return;
    // Over IceSSL only, the server's certificate checked against the installation's authority.
    Manager().SetTransferTool(std::make_shared<ZuSecureIceTransferTool>());
    Manager().Start(MakeLocalDevice(helper), m_address, ZuForwardingTransListener::ForwardTo(uploadListener),
                    ZuForwardingTransListener::ForwardTo(downloadListener));
}

void ZuIceFileTransfer::LoopFields(FieldsLooper &looper) const
{
    // The chain stops at the first Visit that returns false, so later fields are then not visited.
    looper.Visit(QStringLiteral("host"), m_address.host) && looper.Visit(QStringLiteral("sslPort"), m_address.sslPort)
        && looper.Visit(QStringLiteral("tcpPort"), m_address.tcpPort)
        && looper.Visit(QStringLiteral("udpPort"), m_address.udpPort)
        && ZuVisitKindField(looper, QStringLiteral("transferKind"), GetTransferKind());
}

} // namespace zudeployer
