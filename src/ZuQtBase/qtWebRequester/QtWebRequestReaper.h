#pragma once

#include "zuqtbase_global.h"

#include <QHash>
#include <QMutex>
#include <QThread>

// The process-wide thread that deletes finished request threads. A request thread is deleted here
// once it has finished and its creator has let it go, so the creator needs no event loop of its
// own (worker threads that only loop call requests too).
class ZUQTBASE_EXPORT QtWebRequestReaper : public QThread
{
public:
    static QtWebRequestReaper &instance();
    ~QtWebRequestReaper() override;

    // Takes over a thread that has not been started yet.
    void Adopt(QThread *thread);
    // The creator no longer touches the thread: it is deleted as soon as it has finished.
    void Release(QThread *thread);
    // A thread that could not be started: deleted at once.
    void Discard(QThread *thread);
    // The threads taken over and not yet handed to deletion (still running, or not yet let go).
    int PendingCount() const;

private:
    enum Mark { Finished = 1, Released = 2 };

    QtWebRequestReaper();
    void AddMark(QThread *thread, int mark);

    mutable QMutex m_lock;
    QHash<QThread *, int> m_marks;
};
