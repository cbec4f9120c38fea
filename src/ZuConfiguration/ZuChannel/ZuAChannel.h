#pragma once

#include "zuconfiguration_global.h"
#include "ZuFailureFilter.h"
#include "ZuIChannel.h"
#include "ZuIThread.h"
#include "ZuMutex.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSharedPointer>

namespace zuconfiguration {

class ZuITask;

// A channel with two task queues (level 0 served first, each first in first out) and a thread of
// its own that takes one task at a time, runs it on the line and hands the package that comes
// back to its IO's accept script. The thread starts with the first task pushed and runs until the
// channel is destroyed.
//
// Its document is "Channel": "ChannelKind", "Identify" and the queues as two lists "Tasks", level
// 0 first.
//
// A step that fails is logged, once per IO and text until that IO's next task works, and the
// thread takes the next task; nothing leaves the thread.
class ZUCONFIGURATION_EXPORT ZuAChannel : public ZuIChannel, public ZuIThread
{
public:
    // The most tasks one level holds; a push beyond is refused.
    static constexpr int MaxQueuedTasks = 1000;

    ZuAChannel();
    explicit ZuAChannel(const ZuIWorkSite *workSite);
    ZuAChannel(const ZuAChannel &) = delete;
    ZuAChannel &operator=(const ZuAChannel &) = delete;
    ~ZuAChannel() override;

    void LoopFields(FieldsLooper &looper) const override;
    void LoopObjectArrays(ArrayLooper fn) const override;
    // Reading and writing hold the queue lock; tasks read from a document wait in their queue
    // until the thread starts.
    bool FromXml(const QDomElement &element) override;
    bool ToXml(QDomElement &element) const override;

    // The work site's identifier joined with this channel's.
    ZuIdentify GetIdentify() const override;
    void setWorkSite(const ZuIWorkSite *workSite) override;
    // Queues the task at its level (levels other than 0 and 1 count as 1) and starts the thread
    // when it does not run, or wakes it from its pause, so the task is taken at once. A full
    // level refuses the task: logged, and the answer is null.
    ZuITask *PushTask(const QSharedPointer<ZuITask> &task) override;
    bool IsTaskWaiting(const ZuIdentify &ioId) const override;

    // One step on the channel's thread: the first task, run and its reply handed to its IO.
    void RunLoop() override;
    // True while tasks wait, so the steps follow each other without a pause.
    bool WeakSleep() const override;

    void SetIdentify(const QString &identify);
    // A copy of the queue of one level (0 or 1).
    QList<QSharedPointer<ZuITask>> GetTasks(int level) const;

    bool storToFile(const QString &path) const;
    bool loadFromFile(const QString &path);

protected:
    bool LoopChannelFields(FieldsLooper &looper) const;
    ZuIWorkSite *GetWorkSite() const;
    // The lock of the queues, also held while the channel's document is read or written.
    ZuMutex &GetMutex() const;

    // Takes the first task of level 0, else of level 1; null when both are empty.
    QSharedPointer<ZuITask> PickFirstTask();

    // Logs a failure of source (an IO, or the line) once until Cleared; nothing while the
    // channel is ending.
    void ReportFailure(const QString &source, const QString &text);
    ZuFailureFilter &Failures();

private:
    void RunTask(ZuITask &task);
    void CountWaiting();

    QString m_identify;
    QList<QSharedPointer<ZuITask>> m_tasks[2];
    ZuIWorkSite *m_workSite = nullptr;
    mutable ZuMutex m_mutex;
    // Tasks waiting per IO; changed under m_mutex and m_waitingLock, read under either.
    mutable QMutex m_waitingLock;
    QHash<ZuIdentify, int> m_waiting;
    ZuFailureFilter m_failures;
};

} // namespace zuconfiguration
