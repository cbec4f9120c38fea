/*
 * Queues uploads and downloads with a task manager and translates between local names and the
 * server's. PushDownload and PushUpload first check the name, then build a record under the server
 * path plus .xml. The device from MakeLocalDevice undoes that naming when it maps a record to a
 * file on disk.
 */
#include "ZuAFileTransfer.h"

#include "FileExchangeTaskManager.h"
#include "ProjectnameCastDiskFileDevice.h"
#include "ZuIFileTransferHelper.h"
#include "ZuInstallPath.h"

#include <QFileInfo>

namespace zudeployer {

ZuAFileTransfer::ZuAFileTransfer()
    : m_manager(std::make_unique<zuft::FileExchangeTaskManager>())
{
}

// The manager is created anew instead of shared, so tasks queued in the original stay there.
ZuAFileTransfer::ZuAFileTransfer(const ZuAFileTransfer &other)
    : ZuIFileTransfer(other)
    , FileTransferData(other)
    , m_manager(std::make_unique<zuft::FileExchangeTaskManager>())
{
}

ZuAFileTransfer::~ZuAFileTransfer()
{
    m_manager->End();
}

ZuFieldsObject *ZuAFileTransfer::ToFieldsObject() const
{
    // The result is this very object, not a copy: it must not be deleted separately, and writing
    // through it changes the transfer.
    return const_cast<ZuAFileTransfer *>(this);
}

bool ZuAFileTransfer::IsRunning() const
{
    return m_manager->IsRunning();
}

void ZuAFileTransfer::EndTransfer()
{
    m_manager->End();
}

QSharedPointer<zuft::IIODevice> ZuAFileTransfer::MakeLocalDevice(const ZuIFileTransferHelper &helper)
{
    return QSharedPointer<zuft::IIODevice>(
        new ProjectnameCastDiskFileDevice(helper.GetProjectName(), helper.GetLocalFilePath(QString())));
}

bool ZuAFileTransfer::PushDownload(const QString &name, const ZuIFileTransferHelper &helper) const
{
    return CheckNames(name, helper) && m_manager->PushDownloadTask(ServerRecord(name, helper, 0));
}

bool ZuAFileTransfer::PushUpload(const QString &name, const ZuIFileTransferHelper &helper) const
{
    if (!CheckNames(name, helper))
        return false;
    const QFileInfo local(helper.GetLocalFilePath(name));
    // A missing local file does not stop the upload from being queued; its record just carries
    // size 0.
    return m_manager->PushUploadTask(ServerRecord(name, helper, local.exists() ? local.size() : 0));
}

std::shared_ptr<zuft::File> ZuAFileTransfer::ServerRecord(const QString &name, const ZuIFileTransferHelper &helper,
                                                          std::int64_t size)
{
    const QString path = helper.GetServerFilePath(name) + QStringLiteral(".xml");
    return std::make_shared<zuft::File>(std::string(), path.toStdString(), size, std::string());
}

bool ZuAFileTransfer::CheckNames(const QString &name, const ZuIFileTransferHelper &helper)
{
    const QString project = helper.GetProjectName();
    // An empty project name is allowed here, and it has to bypass CheckRelativeName, which refuses
    // empty names.
    return ZuInstallPath::CheckName(name, helper.GetLocalFilePath(QString()), "file to transfer")
           && (project.isEmpty() || ZuInstallPath::CheckRelativeName(project, "project name"));
}

} // namespace zudeployer
