/*
 * Runs both directions through the same two helpers, take and report, each given its direction's
 * list. A taken task stays listed with its flag set until a report finishes it or frees it for
 * another take. One mutex guards both lists and the calls to the listeners.
 */
#include "FileExchangeStore.h"

#include <algorithm>

namespace zuft {

FileExchangeStore::FileExchangeStore(IFileTransListener *uploadListener,
                                     IFileTransListener *downloadListener)
    : _uploadListener(uploadListener), _downloadListener(downloadListener),
      _ownedUploadListener(uploadListener),
      _ownedDownloadListener(downloadListener != uploadListener ? downloadListener : nullptr)
{
}

FileExchangeStore::~FileExchangeStore()
{
    // Waits for a report in progress before its listener is deleted. The resets are explicit
    // because the mutex, declared last, would otherwise be destroyed before the listeners.
    ZuMutexLocker locker(_mutex);
    _ownedUploadListener.reset();
    _ownedDownloadListener.reset();
}

std::shared_ptr<File> FileExchangeStore::TakeUploadTask()
{
    return take(_uploads);
}

std::shared_ptr<File> FileExchangeStore::TakeDownloadTask()
{
    return take(_downloads);
}

bool FileExchangeStore::ReportUpload(std::shared_ptr<File> file, std::int64_t total,
                                     std::int64_t done, bool finished, bool failed)
{
    report(_uploads, _uploadListener, std::move(file), total, done, finished, failed);
    // True even when the task was no longer listed and the report was dropped.
    return true;
}

bool FileExchangeStore::ReportDownload(std::shared_ptr<File> file, std::int64_t total,
                                       std::int64_t done, bool finished, bool failed)
{
    report(_downloads, _downloadListener, std::move(file), total, done, finished, failed);
    return true;
}

void FileExchangeStore::PushUploadTask(std::shared_ptr<File> file)
{
    ZuMutexLocker locker(_mutex);
    _uploads.append(Task{false, std::move(file)});
}

void FileExchangeStore::PushDownloadTask(std::shared_ptr<File> file)
{
    ZuMutexLocker locker(_mutex);
    _downloads.append(Task{false, std::move(file)});
}

bool FileExchangeStore::IsEmpty() const
{
    ZuMutexLocker locker(_mutex);
    // Taken tasks count too, so this turns true once every task has been reported finished.
    return _uploads.isEmpty() && _downloads.isEmpty();
}

std::shared_ptr<File> FileExchangeStore::take(QList<Task> &tasks)
{
    ZuMutexLocker locker(_mutex);
    // A failed task keeps its place: with A and B taken and C waiting, a failure of A makes the
    // next take return A, not C. Null means that nothing is waiting.
    for (Task &task : tasks) {
        if (!task.taken) {
            task.taken = true;
            return task.file;
        }
    }
    return nullptr;
}

void FileExchangeStore::report(QList<Task> &tasks, IFileTransListener *listener,
                                std::shared_ptr<File> file, std::int64_t total, std::int64_t done,
                                bool finished, bool failed)
{
    ZuMutexLocker locker(_mutex);
    const auto task = std::find_if(tasks.begin(), tasks.end(),
                                   [&file](const Task &candidate) { return candidate.file == file; });
    if (task == tasks.end())
        return;
    // Finished wins when both flags are set; with neither, the report is mere progress and the
    // task stays taken.
    if (finished)
        tasks.erase(task);
    else if (failed)
        task->taken = false;
    // The list is already updated here, and without a listener that update still counts.
    if (listener)
        listener->OnFileTransferDummy(std::move(file), total, done, finished, failed);
}

} // namespace zuft
