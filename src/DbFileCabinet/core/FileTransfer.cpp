/*
 * Launches one self-deleting thread per transfer and hands back its run mutex. Both directions
 * share startThread and differ in the thread class alone.
 */
#include "FileTransfer.h"

#include "DBFile.h"
#include "file_browser/FileDownloadThread.h"
#include "file_browser/FileUploadThread.h"

namespace file_browser {

namespace {

// The thread owns itself: it deletes itself, through the event loop of the calling thread, once
// it has finished.
QSharedPointer<ZuMutex> startThread(AFileTransferThread *thread, const DBFile &file, const ZuForceEndFlag &forceEnd)
{
    // The file and the flag are set before start(), so the new thread finds both from its first
    // step.
    thread->PushPriorityFile(file.keyGuid);
    thread->SetForceEnd(forceEnd);
    thread->start();
    // Still valid even if the thread has already finished: its deletion waits for the calling
    // thread's event loop, which cannot run before this returns. The shared pointer keeps the
    // mutex alive after that.
    return thread->GetRunMutex();
}

} // namespace

FileTransfer::FileTransfer(IDataBase *web, IDataBaseLocal *local)
    : m_web(web)
    , m_local(local)
{
}

QSharedPointer<ZuMutex> FileTransfer::StartUpload(const DBFile &file, IFileManager *manager,
                                                  const ZuForceEndFlag &forceEnd, IFileTransListener *listener,
                                                  const FileTask &task) const
{
    return startThread(new FileUploadThread(m_web, m_local, manager, listener, task), file, forceEnd);
}

QSharedPointer<ZuMutex> FileTransfer::StartDownload(const DBFile &file, IFileManager *manager,
                                                    const ZuForceEndFlag &forceEnd, IFileTransListener *listener,
                                                    const FileTask &task) const
{
    return startThread(new FileDownloadThread(m_web, m_local, manager, listener, task), file, forceEnd);
}

} // namespace file_browser
