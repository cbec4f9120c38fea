#pragma once

#include "IFileExchangeStore.h"
#include "IFileTransListener.h"
#include "ZuMutex.h"
#include "zufiletransferex_global.h"

#include <QList>

#include <memory>

namespace zuft {

// The task manager's queue: upload and download tasks in push order, each either waiting or
// taken by a running transfer. A report finds its task by the record's identity: "finished"
// removes the task, "failed" makes it wait again, and every report of a task still listed is
// passed on to the direction's listener (a report of a task no longer listed is dropped). The
// listeners are called under the store's mutex, on the transfer's thread, one report at a time.
//
// The store owns both listeners and deletes them with itself; one object given for both
// directions is deleted once.
class ZUFILETRANSFEREX_EXPORT FileExchangeStore : public IFileExchangeStore
{
public:
    FileExchangeStore(IFileTransListener *uploadListener, IFileTransListener *downloadListener);
    ~FileExchangeStore() override;
    FileExchangeStore(const FileExchangeStore &) = delete;
    FileExchangeStore &operator=(const FileExchangeStore &) = delete;

    std::shared_ptr<File> TakeUploadTask() override;
    std::shared_ptr<File> TakeDownloadTask() override;
    bool ReportUpload(std::shared_ptr<File> file, std::int64_t total, std::int64_t done,
                      bool finished, bool failed) override;
    bool ReportDownload(std::shared_ptr<File> file, std::int64_t total, std::int64_t done,
                        bool finished, bool failed) override;

    void PushUploadTask(std::shared_ptr<File> file);
    void PushDownloadTask(std::shared_ptr<File> file);
    // Both lists are empty.
    bool IsEmpty() const;

private:
    struct Task
    {
        bool taken;
        std::shared_ptr<File> file;
    };

    std::shared_ptr<File> take(QList<Task> &tasks);
    void report(QList<Task> &tasks, IFileTransListener *listener, std::shared_ptr<File> file,
                 std::int64_t total, std::int64_t done, bool finished, bool failed);

    QList<Task> _uploads;
    QList<Task> _downloads;
    IFileTransListener *const _uploadListener;
    IFileTransListener *const _downloadListener;
    // Owners of the listeners: the download listener is owned separately only when it is
    // another object.
    std::unique_ptr<IFileTransListener> _ownedUploadListener;
    std::unique_ptr<IFileTransListener> _ownedDownloadListener;
    mutable ZuMutex _mutex;
};

} // namespace zuft
