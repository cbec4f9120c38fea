/*
 * Turns each request into a ZuSecureIceTransferThread and passes it to startThread, which takes
 * ownership and supplies the returned mutex. The two methods differ only in the direction they
 * give the thread.
 */
#include "ZuSecureIceTransferTool.h"

#include "ZuSecureIceTransferThread.h"

namespace zudeployer {

// The thread takes over the references to file and local and keeps its own copy of address, so the
// caller's address need not outlive the call. The listener is passed on as a plain pointer,
// without ownership.
QSharedPointer<ZuMutex> ZuSecureIceTransferTool::StartUpload(std::shared_ptr<zuft::File> file,
                                                             QSharedPointer<zuft::IIODevice> local,
                                                             const zuft::FileServerAddress &address,
                                                             const ZuForceEndFlag &forceEnd,
                                                             zuft::IFileTransListener *listener)
{
    return startThread(std::make_unique<ZuSecureIceTransferThread>(ZuSecureIceTransferThread::Direction::Upload,
                                                                   std::move(local), std::move(file), address,
                                                                   listener),
                       forceEnd);
}

// Takes its arguments in the same order as StartUpload; the local device is the target here, not
// the source.
QSharedPointer<ZuMutex> ZuSecureIceTransferTool::StartIceDownload(std::shared_ptr<zuft::File> file,
                                                                  QSharedPointer<zuft::IIODevice> local,
                                                                  const zuft::FileServerAddress &address,
                                                                  const ZuForceEndFlag &forceEnd,
                                                                  zuft::IFileTransListener *listener)
{
    return startThread(std::make_unique<ZuSecureIceTransferThread>(ZuSecureIceTransferThread::Direction::Download,
                                                                   std::move(local), std::move(file), address,
                                                                   listener),
                       forceEnd);
}

} // namespace zudeployer
