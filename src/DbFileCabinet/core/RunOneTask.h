#pragma once

#include "dbfilecabinet_global.h"
#include "FlowKind.h"

#include <QList>
#include <QUuid>

#include <functional>

namespace file_browser {

class DBFile;
class FileTask;
class IDBTaskThread;

// One step of a worker on one task: true when it succeeded (it has then advanced the task).
using TaskStep = std::function<bool(const DBFile &file, const FileTask &task)>;

// One pass of one kind: picks the oldest pending task of the kind (of fileId when given) whose key
// is neither in excluded nor among the round's failed tasks, and runs step on it with the task's
// file record. A task whose file has no record is deleted. A failed step is noted with the thread
// (IDBTaskThread::NoteFailedTask). Returns true when no task was found (or the thread is ending),
// false when one was handled and the pass should run again.
DBFILECABINET_EXPORT bool RunOneTask(IDBTaskThread &thread, const QUuid *fileId, const QList<QUuid> &excluded,
                                     FlowKind kind, const TaskStep &step);

} // namespace file_browser
