/*
 * Copies files on the calling thread between the helper's local folder and a second folder,
 * without queuing anything in the base's task manager. Initialize must come first, as it sets that
 * folder and the listeners. DownloadFile and UploadFile both lead to Copy, which checks the name,
 * picks the direction and leaves the bytes to CopyReplacing.
 */
#include "ZuDiskFileTransfer.h"

#include "IFileTransListener.h"
#include "ZuIFileTransferHelper.h"
#include "ZuInstallPath.h"
#include "ZuKindXml.h"
#include "ZuLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zudeployer {

ZuDiskFileTransfer::ZuDiskFileTransfer() = default;

ZuDiskFileTransfer::ZuDiskFileTransfer(const ZuDiskFileTransfer &other)
    : ZuAFileTransfer(other)
{
}

ZuDiskFileTransfer::~ZuDiskFileTransfer() = default;

ZuIFileTransfer *ZuDiskFileTransfer::Clone() const
{
    return new ZuDiskFileTransfer(*this);
}

bool ZuDiskFileTransfer::DownloadFile(const QString &name, const ZuIFileTransferHelper &helper) const
{
    return Copy(name, helper, true);
}

bool ZuDiskFileTransfer::UploadFile(const QString &name, const ZuIFileTransferHelper &helper) const
{
    return Copy(name, helper, false);
}

TransferKind ZuDiskFileTransfer::GetTransferKind() const
{
    return TransferDisk;
}

bool ZuDiskFileTransfer::IsRunning() const
{
    // A copy is over before DownloadFile or UploadFile returns, so none goes on in the background.
    return false;
}

// The folder comes from Initialize alone, so an address given here changes nothing.
void ZuDiskFileTransfer::SetServerAddress(const ZuIFileServerInitHelper &)
{
}

void ZuDiskFileTransfer::Initialize(const ZuIFileTransferHelper &helper, zuft::IFileTransListener *uploadListener,
                                    zuft::IFileTransListener *downloadListener)
{
    m_folder = helper.GetDefaultServerAddress().host;
    // Only the pointers are kept, so both listeners must stay alive until EndTransfer or the next
    // Initialize.
    m_uploadListener = uploadListener;
    m_downloadListener = downloadListener;
}

void ZuDiskFileTransfer::EndTransfer()
{
    ZuAFileTransfer::EndTransfer();
    m_folder.clear();
    m_uploadListener = nullptr;
    m_downloadListener = nullptr;
}

void ZuDiskFileTransfer::LoopFields(FieldsLooper &looper) const
{
    ZuVisitKindField(looper, QStringLiteral("transferKind"), GetTransferKind());
}

bool ZuDiskFileTransfer::Copy(const QString &name, const ZuIFileTransferHelper &helper, bool download) const
{
    if (m_folder.isEmpty()) {
        ZU_LOG(zulog::KindError, "the local copy of %s has no folder to copy with", qUtf8Printable(name));
        return false;
    }
    const QString localFolder = helper.GetLocalFilePath(QString());
    // Both folders are checked because their links can differ: sub/a may stay inside one folder
    // while sub is a link out of the other.
    if (!ZuInstallPath::CheckName(name, localFolder, "file to copy")
        || !ZuInstallPath::CheckName(name, m_folder, "file to copy"))
        return false;
    const QString local = helper.GetLocalFilePath(name);
    const QString remote = ZuInstallPath::Join(m_folder, name);
    const QString source = download ? remote : local;
    const QString target = download ? local : remote;
    if (!CopyReplacing(source, target))
        return false;
    // A null listener only skips the report; the copy still counts as done.
    if (zuft::IFileTransListener *listener = download ? m_downloadListener : m_uploadListener) {
        const std::int64_t size = QFileInfo(target).size();
        listener->OnFileTransfer(ServerRecord(name, helper, size), size, size, true, false);
    }
    return true;
}

bool ZuDiskFileTransfer::CopyReplacing(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        ZU_LOG(zulog::KindError, "cannot read %s: %s", qUtf8Printable(source), qUtf8Printable(in.errorString()));
        return false;
    }
    // A folder that could not be made shows up as a failed open just below.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        ZU_LOG(zulog::KindError, "cannot write %s: %s", qUtf8Printable(target), qUtf8Printable(out.errorString()));
        return false;
    }
    QByteArray block;
    // Reads at most 1 << 20 = 1048576 bytes at a time. An empty block means the end of the file or
    // a read error, which in.error() tells apart afterwards.
    while (!(block = in.read(1 << 20)).isEmpty()) {
        if (out.write(block) != block.size())
            break;
    }
    // A failed write makes commit fail as well. After a read error commit is not reached, and the
    // destructor of out discards the temporary file, so the target keeps its old content.
    if (in.error() != QFileDevice::NoError || !out.commit()) {
        ZU_LOG(zulog::KindError, "cannot copy %s to %s: %s", qUtf8Printable(source), qUtf8Printable(target),
               qUtf8Printable(out.errorString()));
        return false;
    }
    return true;
}

} // namespace zudeployer
