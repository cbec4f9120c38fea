/*
 * Builds the right thread for each kind of transfer and starts it under the caller's force-end
 * flag. The three start methods differ in the thread and devices they choose; all pass on the
 * in-flight bound and end in startThread, which hands back the run mutex to wait on. The bound and
 * the HTTP deadline are read at each start, so a change reaches later transfers only.
 */
#include "FileTransferTool.h"

#include "FileDownloadThread.h"
#include "FileTransferThread.h"
#include "FileUploadThread.h"
#include "HttpFileDevice.h"

namespace zuft {

FileTransferTool::FileTransferTool() : _inFlightBound(FileTransferThreadBase::DefaultInFlightBound)
{
}

FileTransferTool::~FileTransferTool() = default;

void FileTransferTool::SetInFlightBound(std::int64_t bytes)
{
    _inFlightBound = bytes;
}

std::int64_t FileTransferTool::InFlightBound() const
{
    return _inFlightBound;
}

void FileTransferTool::SetHttpDeadline(int ms)
{
    _httpDeadlineMs = ms;
}

int FileTransferTool::HttpDeadline() const
{
    return _httpDeadlineMs;
}

QSharedPointer<ZuMutex> FileTransferTool::StartUpload(std::shared_ptr<File> file,
                                                      QSharedPointer<IIODevice> local,
                                                      const FileServerAddress &address,
                                                      const ZuForceEndFlag &forceEnd,
                                                      IFileTransListener *listener)
{
    auto thread = std::make_unique<FileUploadThread>(std::move(local), std::move(file), address,
                                                     listener);
    // Set before startThread, since the bound must not change once the copy runs.
    thread->SetInFlightBound(_inFlightBound);
    return startThread(std::move(thread), forceEnd);
}

QSharedPointer<ZuMutex> FileTransferTool::StartHttpDownload(std::shared_ptr<File> file,
                                                            QSharedPointer<IIODevice> local,
                                                            const QString &baseUrl,
                                                            const ZuForceEndFlag &forceEnd,
                                                            IFileTransListener *listener)
{
    // Each download gets its own HTTP device, which the thread keeps alive after this method
    // returns. The deadline is set first, so it holds from the first request.
    QSharedPointer<HttpFileDevice> source(new HttpFileDevice(baseUrl));
    source->SetRequestDeadline(_httpDeadlineMs);
    // The listener belongs to the thread object from here on and is deleted with it.
    auto thread = std::make_unique<FileTransferThread>(std::move(file), source, std::move(local),
                                                       listener, ThreadData::BlockSize);
    thread->SetInFlightBound(_inFlightBound);
    return startThread(std::move(thread), forceEnd);
}

QSharedPointer<ZuMutex> FileTransferTool::StartIceDownload(std::shared_ptr<File> file,
                                                           QSharedPointer<IIODevice> local,
                                                           const FileServerAddress &address,
                                                           const ZuForceEndFlag &forceEnd,
                                                           IFileTransListener *listener)
{
    auto thread = std::make_unique<FileDownloadThread>(std::move(local), std::move(file), address,
                                                       listener);
    thread->SetInFlightBound(_inFlightBound);
    return startThread(std::move(thread), forceEnd);
}

QSharedPointer<ZuMutex> FileTransferTool::startThread(std::unique_ptr<FileTransferThreadBase> thread,
                                                 const ZuForceEndFlag &forceEnd)
{
    // The flag is attached before the start, so a stop asked for at that moment reaches the new
    // thread too.
    thread->SetForceEnd(forceEnd);
    // Fetched before the start, because a started thread owns itself and must not be touched
    // afterwards.
    QSharedPointer<ZuMutex> runMutex = thread->GetRunMutex();
    // A thread that runs deletes itself when finished; one that could not start has reported
    // its failure and goes here.
    if (thread->StartTransfer())
        thread.release();
    // Returned even when the start failed: the caller learns of that only through the listener's
    // failure report, and the thread object is deleted as this method returns.
    return runMutex;
}

} // namespace zuft
