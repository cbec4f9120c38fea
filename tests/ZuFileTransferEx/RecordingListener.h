#pragma once

#include "IFileTransListener.h"

#include <QList>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

// A listener that records every report and counts its own deletion in a log that the test keeps
// after the engine deleted the listener.
class RecordingListener : public zuft::IFileTransListener
{
public:
    struct Report
    {
        std::shared_ptr<zuft::File> file;
        std::int64_t total;
        std::int64_t done;
        bool finished;
        bool failed;
    };

    class Log
    {
    public:
        QList<Report> Reports() const;
        int Count() const;
        int Finished() const;
        int Failed() const;
        int Deleted() const { return deleted; }
        // Runs the event loop until the engine has deleted the listener (a thread that deletes
        // itself goes with it); false when that has not happened within timeoutMs.
        bool WaitDeleted(int timeoutMs) const;
        // Waits, without an event loop, until a report says the transfer finished; false when
        // none has within timeoutMs.
        bool WaitFinished(int timeoutMs) const;
        // Set before the transfer starts; called with each report on the transfer's thread.
        std::function<void(const Report &)> onReport;

    private:
        friend class RecordingListener;
        int finishedLocked() const;

        mutable QMutex mutex;
        mutable QWaitCondition reported;
        QList<Report> reports;
        std::atomic<int> deleted{0};
    };

    explicit RecordingListener(std::shared_ptr<Log> log);
    ~RecordingListener() override;

    void OnFileTransfer(std::shared_ptr<zuft::File> file, std::int64_t total, std::int64_t done,
                        bool finished, bool failed) override;

private:
    const std::shared_ptr<Log> _log;
};
