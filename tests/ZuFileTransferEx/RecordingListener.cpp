/*
 * Appends each transfer report to a shared log under its mutex, wakes waiting threads, then runs
 * the test's callback. Listener and test share ownership of the log, so its counts can still be
 * read once the listener is gone.
 */
#include "RecordingListener.h"

#include <QDeadlineTimer>
#include <QTest>

#include <algorithm>

bool RecordingListener::Log::WaitDeleted(int timeoutMs) const
{
    // The wait ends at the first deletion; a count already above one still gives false.
    return QTest::qWaitFor([this] { return deleted != 0; }, timeoutMs) && deleted == 1;
}

QList<RecordingListener::Report> RecordingListener::Log::Reports() const
{
    QMutexLocker locker(&mutex);
    return reports;
}

int RecordingListener::Log::Count() const
{
    QMutexLocker locker(&mutex);
    return reports.size();
}

int RecordingListener::Log::Finished() const
{
    QMutexLocker locker(&mutex);
    return finishedLocked();
}

// The caller must hold mutex; it is not recursive, so locking it again here would deadlock.
int RecordingListener::Log::finishedLocked() const
{
    return int(std::count_if(reports.cbegin(), reports.cend(),
                             [](const Report &report) { return report.finished; }));
}

bool RecordingListener::Log::WaitFinished(int timeoutMs) const
{
    // One deadline covers the whole wait, so reports of mere progress do not restart the timeout.
    const QDeadlineTimer deadline(timeoutMs);
    QMutexLocker locker(&mutex);
    while (finishedLocked() == 0) {
        if (!reported.wait(&mutex, deadline))
            return finishedLocked() != 0;
    }
    return true;
}

int RecordingListener::Log::Failed() const
{
    QMutexLocker locker(&mutex);
    return int(std::count_if(reports.cbegin(), reports.cend(),
                             [](const Report &report) { return report.failed; }));
}

RecordingListener::RecordingListener(std::shared_ptr<Log> log) : _log(std::move(log)) {}

RecordingListener::~RecordingListener()
{
    ++_log->deleted;
}

void RecordingListener::OnFileTransfer(std::shared_ptr<zuft::File> file, std::int64_t total,
                                       std::int64_t done, bool finished, bool failed)
{
    const Report report{std::move(file), total, done, finished, failed};
    {
        QMutexLocker locker(&_log->mutex);
        _log->reports.append(report);
        _log->reported.wakeAll();
    }
    // Called after the lock is released, so the callback may itself call Reports or Count.
    if (_log->onReport)
        _log->onReport(report);
}
