#pragma once

#include "dbfilecabinet_global.h"
#include "GuidLockList.h"
#include "ZuIAutoReleaseThread.h"

#include <QList>
#include <QUuid>

#include <atomic>

namespace file_browser {

class IDataBaseLocal;
class IFileManager;

// Base of the cabinet's worker threads. Each worker carries out the pending tasks of its kinds,
// one flow step per task; RunDbLoop is one pass of those steps, for one file or for any. RunLoop
// (one call per round of the thread's loop, with the base's 500 ms pause between rounds) first
// serves the files pushed with PushPriorityFile, in order, each until its passes report nothing
// left, then runs general passes until they report nothing left.
//
// A step that fails (see NoteFailedTask) leaves its task pending but is skipped for the rest of
// the round, so the round ends and the task is tried again after the pause: a task that keeps
// failing costs a bounded number of passes a second and holds up no other task. Nothing thrown
// by a pass leaves the thread: it is logged and the round ends with a 100 ms pause (a priority
// file that was being served stays listed for the next round).
//
// The thread deletes itself after it has finished, through the event loop of the thread that made
// it. Concrete workers start themselves in their constructors.
class DBFILECABINET_EXPORT IDBTaskThread : public ZuIAutoReleaseThread
{
public:
    IDBTaskThread(IDataBaseLocal *local, IFileManager *manager);
    ~IDBTaskThread() override;

    // Lists the file to be served before the general passes. The pushing thread holds the entry,
    // so its own WaitPriorityFile returns at once.
    void PushPriorityFile(const QUuid &fileId);
    // Waits until the worker has served the file (0 at once for the thread that pushed it or for a
    // file that is not listed); 1 once served.
    int WaitPriorityFile(const QUuid &fileId);

    void RunLoop() override;
    // One pass of the worker's steps, for fileId when given, else for any file. True: nothing
    // (more) to do for now; false: a task was worked on and the pass is to run again.
    virtual bool RunDbLoop(const QUuid *fileId) = 0;

    IDataBaseLocal *GetLocal() const;
    IFileManager *GetManager() const;
    bool IsEnding() const;

    // Marks a task whose step failed: it is left out of the rest of the current round.
    void NoteFailedTask(const QUuid &taskKey);
    // The tasks that failed in the current round.
    const QList<QUuid> &GetFailedTasks() const;

    // The number of worker objects alive in the process (they delete themselves after finishing).
    static int LiveCount();

protected:
    // Pauses up to ms, leaving early when the thread is asked to end.
    void Pause(long ms) const;

private:
    void ServeRound();

    IDataBaseLocal *const m_local;
    IFileManager *const m_manager;
    GuidLockList m_priorityFiles;
    QList<QUuid> m_failedTasks;

    static std::atomic<int> s_liveCount;
};

} // namespace file_browser
