#pragma once

#include "FileServerAddress.h"
#include "HttpFileDevice.h"
#include "IFileTransListener.h"
#include "IIODevice.h"
#include "ZuIThread.h"
#include "zufiletransferex_global.h"

#include <QSharedPointer>
#include <QString>

#include <memory>

namespace zuft {

class FileTransferThreadBase;

// Starts the transfers of the task manager's queue. Each starter makes the thread with the file
// record, the local device and the listener (which the thread owns from then on), shares the
// queue's force-end flag with it, starts it with the priority of the calling thread and returns
// its run mutex. The thread deletes itself when finished, through the event loop of the calling
// thread; a thread the system cannot start reports a failure and is deleted at once. Subclasses
// may make other threads (for tests) and start them with startThread.
class ZUFILETRANSFEREX_EXPORT FileTransferTool
{
public:
    FileTransferTool();
    FileTransferTool(const FileTransferTool &) = default;
    FileTransferTool &operator=(const FileTransferTool &) = default;
    virtual ~FileTransferTool();

    // The longest one HTTP request of the downloads started from now on may take
    // (HttpFileDevice::SetRequestDeadline).
    void SetHttpDeadline(int ms);
    int HttpDeadline() const;
    // The bound of bytes in flight of each transfer started from now on
    // (FileTransferThreadBase::SetInFlightBound).
    void SetInFlightBound(std::int64_t bytes);
    std::int64_t InFlightBound() const;

    // A FileUploadThread: local device -> Ice file server.
    virtual QSharedPointer<ZuMutex> StartUpload(std::shared_ptr<File> file,
                                                QSharedPointer<IIODevice> local,
                                                const FileServerAddress &address,
                                                const ZuForceEndFlag &forceEnd,
                                                IFileTransListener *listener);
    // A FileTransferThread from a new HttpFileDevice(baseUrl) into the local device, blocks of
    // 102400 bytes.
    virtual QSharedPointer<ZuMutex> StartHttpDownload(std::shared_ptr<File> file,
                                                      QSharedPointer<IIODevice> local,
                                                      const QString &baseUrl,
                                                      const ZuForceEndFlag &forceEnd,
                                                      IFileTransListener *listener);
    // A FileDownloadThread: Ice file server -> local device.
    virtual QSharedPointer<ZuMutex> StartIceDownload(std::shared_ptr<File> file,
                                                     QSharedPointer<IIODevice> local,
                                                     const FileServerAddress &address,
                                                     const ZuForceEndFlag &forceEnd,
                                                     IFileTransListener *listener);

protected:
    // Shares forceEnd with thread and starts it (see above); returns its run mutex.
    static QSharedPointer<ZuMutex> startThread(std::unique_ptr<FileTransferThreadBase> thread,
                                               const ZuForceEndFlag &forceEnd);

private:
    int _httpDeadlineMs = HttpFileDevice::DefaultRequestDeadlineMs;
    std::int64_t _inFlightBound;
};

} // namespace zuft
