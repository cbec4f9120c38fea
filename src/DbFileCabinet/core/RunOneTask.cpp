/*
 * Takes one task through a worker's step; the answer is false after any task picked, even a failed
 * one, so that the caller comes back for the next.
 */
#include "RunOneTask.h"

#include "DBFile.h"
#include "FileTask.h"
#include "IDBTaskThread.h"
#include "IDataBaseLocal.h"
#include "IFileManager.h"

#include <memory>

namespace file_browser {

bool RunOneTask(IDBTaskThread &thread, const QUuid *fileId, const QList<QUuid> &excluded, FlowKind kind,
                const TaskStep &step)
{
    if (thread.IsEnding())
        return true;
    IFileManager &manager = *thread.GetManager();
    // Leaving out the round's failed tasks keeps a failing one from being picked again at once, as
    // its pass also answers false.
    const std::unique_ptr<FileTask> task(manager.PickTaskByStatus(fileId, kind, excluded + thread.GetFailedTasks()));
    if (!task)
        return true;
    const std::unique_ptr<DBFile> file(thread.GetLocal()->GetDBFile(task->fileGuid, nullptr));
    if (!file) {
        // A folder's task, or the file is gone: nothing to do for it.
        if (!manager.DeleteTask(*task, nullptr))
            thread.NoteFailedTask(task->keyGuid);
        return false;
    }
    if (!step(*file, *task))
        thread.NoteFailedTask(task->keyGuid);
    return false;
}

} // namespace file_browser
