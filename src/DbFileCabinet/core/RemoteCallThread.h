#pragma once

#include "dbfilecabinet_global.h"

#include <QMutex>
#include <QQueue>
#include <QThread>
#include <QWaitCondition>

#include <functional>

namespace file_browser {

// One thread that runs jobs one after another, in the order they were posted: the file manager's
// operations that call the web service for the user (returns, the status text) run here, so that
// the widget's thread never waits for the service. The thread starts with the first job. Ending
// drops the jobs not begun and waits for the one running; whoever ends it first makes that job's
// remote calls end (DataBaseWebService::AbortCalls).
class DBFILECABINET_EXPORT RemoteCallThread : public QThread
{
public:
    using Job = std::function<void()>;

    RemoteCallThread() = default;
    RemoteCallThread(const RemoteCallThread &) = delete;
    RemoteCallThread &operator=(const RemoteCallThread &) = delete;
    // Ends the thread.
    ~RemoteCallThread() override;

    // Queues job after the others; false (job dropped) once the thread has been ended.
    bool Post(Job job);
    // Drops the jobs not begun, waits for the running one and ends the thread; later posts are
    // refused.
    void End();

protected:
    void run() override;

private:
    QMutex m_lock;
    QWaitCondition m_posted;
    QQueue<Job> m_jobs;
    bool m_ending = false;
};

} // namespace file_browser
