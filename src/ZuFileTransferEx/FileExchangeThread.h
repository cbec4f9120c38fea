#pragma once

#include "FileServerAddress.h"
#include "FileTransferTool.h"
#include "IFileExchangeStore.h"
#include "IIODevice.h"
#include "ZuIAutoReleaseThread.h"
#include "zufiletransferex_global.h"

#include <QMutex>
#include <QSemaphore>
#include <QSharedPointer>
#include <QString>
#include <QWeakPointer>

#include <memory>

namespace zuft {

// The task manager's queue thread. Each pass (every 500 ms) takes at most one waiting download
// and one waiting upload from the store and starts a transfer for each (FileTransferTool):
// downloads over HTTP when a base URL is set, else from the Ice file server; uploads to the Ice
// file server only. Every transfer reports into the store under its direction's mutex. A task
// whose transfer failed is taken again in a later pass.
//
// End asks the queue and every transfer it started to stop at their next block boundary (one
// shared force-end flag) and returns the run mutexes to wait on: every transfer started before
// End is among them, and none starts after it. When its loop has ended the thread waits until
// each of its transfers has finished and been deleted (they belong to this thread and are
// deleted by it, with their listeners), then deletes the store with the two listeners it owns,
// releases the local device, and only then signals GetStopped(). It starts at once. The task
// manager deletes it once it has stopped (the thread that made it may run no event loop); made
// elsewhere, it deletes itself through the event loop of the thread that made it.
class ZUFILETRANSFEREX_EXPORT FileExchangeThread : public ZuIAutoReleaseThread
{
    Q_OBJECT

public:
    // The thread owns store from here on. tool starts the transfers (a plain FileTransferTool
    // when null).
    FileExchangeThread(QSharedPointer<IIODevice> device, const FileServerAddress &address,
                       IFileExchangeStore *store,
                       std::shared_ptr<FileTransferTool> tool = nullptr);
    FileExchangeThread(QSharedPointer<IIODevice> device, const QString &baseUrl,
                       IFileExchangeStore *store,
                       std::shared_ptr<FileTransferTool> tool = nullptr);
    ~FileExchangeThread() override;

    IFileExchangeStore *GetStore() const;
    // Released once, when the thread has stopped every transfer and deleted its store.
    QSharedPointer<QSemaphore> GetStopped() const;

    QList<QSharedPointer<ZuMutex>> End() override;
    void RunLoop() override;
    void run() override;

private:
    bool runDownload();
    bool runUpload();
    bool runTransfer(ZuMutex &mutex, bool isUpload);
    // Deletes the transfers of this thread that have finished.
    static void releaseFinishedTransfers();

    const FileServerAddress _address;
    const QString _baseUrl;
    std::unique_ptr<IFileExchangeStore> _store;
    // Run mutexes of the transfers started; a transfer that is gone needs no wait.
    QList<QWeakPointer<ZuMutex>> _runMutexes;
    // Held while End raises the flag and while a pass checks it and starts a transfer.
    QMutex _startGuard;
    const ZuForceEndFlag _forceEnd;
    ZuMutex _uploadMutex;
    ZuMutex _downloadMutex;
    QSharedPointer<IIODevice> _device;
    const std::shared_ptr<FileTransferTool> _tool;
    // Every listener of a running transfer holds a copy: the count tells how many transfers of
    // this thread are not deleted yet.
    const std::shared_ptr<const int> _transferToken;
    const QSharedPointer<QSemaphore> _stopped;
};

} // namespace zuft
