/*
 * Turns waiting tasks from the store into running transfers, one pass at a time, and outlives all
 * transfers it has started. Two kinds of lock keep this in order: the start guard makes raising
 * the force-end flag and starting a transfer exclude each other, and each direction's mutex keeps
 * a pass and that direction's reports from using the store together. The transfer token counts the
 * listeners still alive, which tells run() when the store can go.
 */
#include "FileExchangeThread.h"

#include "FileTransListenerT.h"
#include "ZuLog.h"

#include <QCoreApplication>

namespace zuft {

FileExchangeThread::FileExchangeThread(QSharedPointer<IIODevice> device,
                                       const FileServerAddress &address, IFileExchangeStore *store,
                                       std::shared_ptr<FileTransferTool> tool)
    : _address(address), _store(store), _forceEnd(MakeForceEndFlag()), _device(std::move(device)),
      _tool(tool ? std::move(tool) : std::make_shared<FileTransferTool>()),
      _transferToken(std::make_shared<const int>(0)), _stopped(new QSemaphore)
{
    // The flag must be in place before start(), because run() may begin its first pass before this
    // constructor returns.
    SetForceEnd(_forceEnd);
    start();
}

FileExchangeThread::FileExchangeThread(QSharedPointer<IIODevice> device, const QString &baseUrl,
                                       IFileExchangeStore *store,
                                       std::shared_ptr<FileTransferTool> tool)
    : _baseUrl(baseUrl), _store(store), _forceEnd(MakeForceEndFlag()), _device(std::move(device)),
      _tool(tool ? std::move(tool) : std::make_shared<FileTransferTool>()),
      _transferToken(std::make_shared<const int>(0)), _stopped(new QSemaphore)
{
    SetForceEnd(_forceEnd);
    start();
}

FileExchangeThread::~FileExchangeThread()
{
    // Ends the thread here, while the members that run() uses still exist; they are destroyed
    // after this body.
    EndAndFinish();
}

IFileExchangeStore *FileExchangeThread::GetStore() const
{
    // Null once run() has reset the store, so the pointer is of use only while the queue runs.
    return _store.get();
}

QSharedPointer<QSemaphore> FileExchangeThread::GetStopped() const
{
    return _stopped;
}

QList<QSharedPointer<ZuMutex>> FileExchangeThread::End()
{
    QList<QSharedPointer<ZuMutex>> mutexes;
    {
        // A pass holds this guard from its check of the flag until the new run mutex is in the
        // list, so a transfer is either found below or not started.
        QMutexLocker guard(&_startGuard);
        _forceEnd->store(true);
        for (const QWeakPointer<ZuMutex> &weak : qAsConst(_runMutexes)) {
            if (QSharedPointer<ZuMutex> mutex = weak.toStrongRef())
                mutexes.append(mutex);
        }
    }
    mutexes.append(ZuIThread::End());
    return mutexes;
}

void FileExchangeThread::RunLoop()
{
    // Nothing may leave the thread; a pass that failed is simply tried again.
    try {
        releaseFinishedTransfers();
        runDownload();
        runUpload();
    } catch (const std::exception &e) {
        ZU_LOG(zulog::KindError, "the transfer queue could not start a transfer: %s", e.what());
    } catch (...) {
        ZU_LOG(zulog::KindError, "the transfer queue could not start a transfer");
    }
}

void FileExchangeThread::run()
{
    // The member itself holds one reference to the token and each listener another: with two
    // transfers left the count is 3, and the wait ends at 1.
    ZuIThread::run();
    // Every transfer has been told to end; the store must outlive their reports.
    while (_transferToken.use_count() > 1) {
        releaseFinishedTransfers();
        msleep(2);
    }
    _store.reset();
    _device.reset();
    // Signalled last, so a waiter finds the store and its listeners already deleted.
    _stopped->release();
}

bool FileExchangeThread::runDownload()
{
    return runTransfer(_downloadMutex, false);
}

bool FileExchangeThread::runUpload()
{
    return runTransfer(_uploadMutex, true);
}

// Starts at most one transfer in the given direction. The answer is true on every path, also when
// nothing was started.
bool FileExchangeThread::runTransfer(ZuMutex &mutex, bool isUpload)
{
    // Lock order is direction mutex, then start guard. A transfer that cannot start reports its
    // failure from within the start call, which locks this mutex again on the same thread and so
    // relies on ZuMutex being recursive.
    ZuMutexLocker lane(mutex);
    QMutexLocker guard(&_startGuard);
    if (_IsEnd())
        return true;
    // Uploads go to the Ice file server only.
    if (isUpload && !_baseUrl.isEmpty())
        return true;
    std::shared_ptr<File> file = isUpload ? _store->TakeUploadTask() : _store->TakeDownloadTask();
    if (!file)
        return true;

    IFileExchangeStore *const store = _store.get();
    ZuMutex *const laneMutex = &mutex;
    // The function keeps plain pointers to the store and the mutex; the token copy it carries
    // keeps run() from deleting the store before the listener is gone.
    auto listener = std::make_unique<FileTransListenerT<>>(
        [store, laneMutex, isUpload, token = _transferToken](std::shared_ptr<File> reported,
                                                             std::int64_t total, std::int64_t done,
                                                             bool finished, bool failed) {
            ZuMutexLocker lane(*laneMutex);
            if (isUpload)
                store->ReportUpload(std::move(reported), total, done, finished, failed);
            else
                store->ReportDownload(std::move(reported), total, done, finished, failed);
        });
    QSharedPointer<ZuMutex> runMutex;
    if (isUpload)
        runMutex = _tool->StartUpload(file, _device, _address, _forceEnd, listener.release());
    else if (!_baseUrl.isEmpty())
        runMutex = _tool->StartHttpDownload(file, _device, _baseUrl, _forceEnd, listener.release());
    else
        runMutex = _tool->StartIceDownload(file, _device, _address, _forceEnd, listener.release());

    // Drops the entries of deleted transfers, so the list does not grow with every task over a
    // long run.
    _runMutexes.erase(std::remove_if(_runMutexes.begin(), _runMutexes.end(),
                                     [](const QWeakPointer<ZuMutex> &weak) { return weak.isNull(); }),
                      _runMutexes.end());
    _runMutexes.append(runMutex);
    return true;
}

void FileExchangeThread::releaseFinishedTransfers()
{
    // A finished transfer asks for its deletion by a queued call to this thread, which then
    // posts the deletion itself; this thread has no event loop, so both are delivered here.
    QCoreApplication::sendPostedEvents();
    // Without a running event loop Qt leaves deferred deletions in the queue unless they are asked
    // for by type, hence the second call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace zuft
