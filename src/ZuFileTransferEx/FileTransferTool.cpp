#include "FileTransferTool.h"

#include "FileDownloadThread.h"
#include "FileTransferThread.h"
#include "FileUploadThread.h"
#include "HttpFileDevice.h"

namespace zuft {

FileTransferTool::~FileTransferTool() = default;

QSharedPointer<ZuMutex> FileTransferTool::StartUpload(std::shared_ptr<File> file,
                                                      QSharedPointer<IIODevice> local,
                                                      const FileServerAddress &address,
                                                      const ZuForceEndFlag &forceEnd,
                                                      IFileTransListener *listener)
{
    return startThread(std::make_unique<FileUploadThread>(std::move(local), std::move(file), address,
                                                     listener),
                  forceEnd);
}

QSharedPointer<ZuMutex> FileTransferTool::StartHttpDownload(std::shared_ptr<File> file,
                                                            QSharedPointer<IIODevice> local,
                                                            const QString &baseUrl,
                                                            const ZuForceEndFlag &forceEnd,
                                                            IFileTransListener *listener)
{
    return startThread(std::make_unique<FileTransferThread>(
                      std::move(file), QSharedPointer<IIODevice>(new HttpFileDevice(baseUrl)),
                      std::move(local), listener, ThreadData::BlockSize),
                  forceEnd);
}

QSharedPointer<ZuMutex> FileTransferTool::StartIceDownload(std::shared_ptr<File> file,
                                                           QSharedPointer<IIODevice> local,
                                                           const FileServerAddress &address,
                                                           const ZuForceEndFlag &forceEnd,
                                                           IFileTransListener *listener)
{
    return startThread(std::make_unique<FileDownloadThread>(std::move(local), std::move(file), address,
                                                       listener),
                  forceEnd);
}

QSharedPointer<ZuMutex> FileTransferTool::startThread(std::unique_ptr<FileTransferThreadBase> thread,
                                                 const ZuForceEndFlag &forceEnd)
{
    thread->SetForceEnd(forceEnd);
    QSharedPointer<ZuMutex> runMutex = thread->GetRunMutex();
    // From here on the thread deletes itself when finished.
    thread.release()->start();
    return runMutex;
}

} // namespace zuft
