#include "FileExchangeTaskManager.h"

#include "FileExchangeStore.h"
#include "FileExchangeThread.h"
#include "ZuLog.h"

namespace zuft {

FileExchangeTaskManager::FileExchangeTaskManager() = default;

FileExchangeTaskManager::~FileExchangeTaskManager()
{
    End();
}

void FileExchangeTaskManager::Start(QSharedPointer<IIODevice> device,
                                    const FileServerAddress &address,
                                    IFileTransListener *uploadListener,
                                    IFileTransListener *downloadListener)
{
    End();
    _uploads = true;
    adoptThread(new FileExchangeThread(std::move(device), address,
                                       newStore(uploadListener, downloadListener), _tool));
}

void FileExchangeTaskManager::Start(QSharedPointer<IIODevice> device, const QString &baseUrl,
                                    IFileTransListener *uploadListener,
                                    IFileTransListener *downloadListener)
{
    End();
    _uploads = false;
    adoptThread(new FileExchangeThread(std::move(device), baseUrl,
                                       newStore(uploadListener, downloadListener), _tool));
}

void FileExchangeTaskManager::SetTransferTool(std::shared_ptr<FileTransferTool> tool)
{
    _tool = std::move(tool);
}

bool FileExchangeTaskManager::PushUploadTask(std::shared_ptr<File> file)
{
    if (!_thread || !_uploads)
        return false;
    _store->PushUploadTask(std::move(file));
    return true;
}

bool FileExchangeTaskManager::PushDownloadTask(std::shared_ptr<File> file)
{
    if (!_thread)
        return false;
    _store->PushDownloadTask(std::move(file));
    return true;
}

void FileExchangeTaskManager::End()
{
    if (!_thread)
        return;
    for (const QSharedPointer<ZuMutex> &mutex : _thread->End())
        mutex->Wait();
    _stopped->acquire();
    // The queue thread has stopped: delete it here, as the thread that made it may run no event
    // loop that would deliver its own deletion (the updater's update thread runs none).
    _thread->wait();
    _thread.reset();
    _store = nullptr;
    _stopped.reset();
}

bool FileExchangeTaskManager::IsRunning() const
{
    return _thread != nullptr;
}

bool FileExchangeTaskManager::IsEmpty() const
{
    return !_thread || _store->IsEmpty();
}

FileExchangeStore *FileExchangeTaskManager::newStore(IFileTransListener *uploadListener,
                                                      IFileTransListener *downloadListener)
{
    auto store = std::make_unique<FileExchangeStore>(uploadListener, downloadListener);
    _store = store.get();
    return store.release();
}

void FileExchangeTaskManager::adoptThread(FileExchangeThread *made)
{
    std::unique_ptr<FileExchangeThread> thread(made);
    // The manager deletes the thread in End; it must not delete itself as well. It runs until
    // End, so it cannot have finished before this.
    QObject::disconnect(made, &QThread::finished, made, &QObject::deleteLater);
    if (!thread->isRunning() && !thread->isFinished()) {
        ZU_LOG(zulog::KindError, "the transfer queue's thread could not be started");
        // Never ran: deleting it now deletes its store and listeners.
        thread.reset();
        _store = nullptr;
        return;
    }
    _stopped = thread->GetStopped();
    _thread = std::move(thread);
}

} // namespace zuft
