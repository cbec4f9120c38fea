#pragma once

#include "FileServerAddress.h"
#include "FileTransferTool.h"
#include "IFileTransListener.h"
#include "IIODevice.h"
#include "zufiletransferex_global.h"

#include <QSemaphore>
#include <QSharedPointer>
#include <QString>

#include <memory>

namespace zuft {

class FileExchangeStore;
class FileExchangeThread;

// Runs queued uploads and downloads between one local device and one remote place: an Ice file
// server (both directions) or a web folder (downloads only). A queue thread starts at most one
// transfer per direction every 500 ms; a failed task is tried again in a later pass, for as long
// as the manager runs. Reports reach the two listeners given to Start on the transfers' threads,
// one at a time per direction, while the queue's mutexes are held: a listener must not call back
// into the manager, and slow work in it holds up the queue.
//
// Ownership: Start hands both listeners over (one object may serve both directions); they are
// deleted when the queue stops, at the latest before End returns, and the caller never touches
// them afterwards. Use a manager from one thread.
//
// The queue thread is deleted by End (or the destructor) once it has stopped, on the calling
// thread, which needs no event loop.
//
// End returns within a bound whatever the servers do: every Ice call ends within the client's
// time-out and every HTTP request within its deadline (FileTransferTool::SetHttpDeadline), and a
// transfer whose thread cannot be started fails at once. A queue thread that cannot be started
// leaves the manager not running (its listeners are deleted).
class ZUFILETRANSFEREX_EXPORT FileExchangeTaskManager
{
public:
    FileExchangeTaskManager();
    // Ends a running queue.
    ~FileExchangeTaskManager();
    FileExchangeTaskManager(const FileExchangeTaskManager &) = delete;
    FileExchangeTaskManager &operator=(const FileExchangeTaskManager &) = delete;

    // Ends a previous run (deleting its listeners), then starts a queue with the Ice file server.
    void Start(QSharedPointer<IIODevice> device, const FileServerAddress &address,
               IFileTransListener *uploadListener, IFileTransListener *downloadListener);
    // The same with a web folder: downloads over HTTP; uploads are refused.
    void Start(QSharedPointer<IIODevice> device, const QString &baseUrl,
               IFileTransListener *uploadListener, IFileTransListener *downloadListener);

    // The starter of the transfers of the next Start: its HTTP deadline, or a subclass that makes
    // other threads. Null: a plain FileTransferTool.
    void SetTransferTool(std::shared_ptr<FileTransferTool> tool);

    // Queues a task: false when the manager is not running, and for an upload when it was
    // started with a web folder.
    bool PushUploadTask(std::shared_ptr<File> file);
    bool PushDownloadTask(std::shared_ptr<File> file);

    // Stops the queue and every transfer it started (each at its next block boundary, without a
    // final report) and returns once all of them have stopped and the listeners are deleted.
    void End();
    bool IsRunning() const;
    // True when not running, or when no task is waiting or running.
    bool IsEmpty() const;

private:
    // A store for the next queue, which takes it over with the listeners.
    FileExchangeStore *newStore(IFileTransListener *uploadListener,
                                 IFileTransListener *downloadListener);
    // Keeps the queue thread just made, which started at once; End deletes it once it has
    // stopped, and one that could not start is deleted here.
    void adoptThread(FileExchangeThread *made);

    // The store belongs to the queue thread. Both are valid while running.
    std::unique_ptr<FileExchangeThread> _thread;
    FileExchangeStore *_store = nullptr;
    QSharedPointer<QSemaphore> _stopped;
    bool _uploads = false;
    std::shared_ptr<FileTransferTool> _tool;
};

} // namespace zuft
