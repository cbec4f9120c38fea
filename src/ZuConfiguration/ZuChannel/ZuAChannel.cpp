/*
 * Queues tasks pushed from other threads and runs them one by one on the channel's own thread.
 * PushTask appends to one of two queues; RunLoop takes the first task, executes it and passes the
 * resulting package to the IO that package names, and exceptions end in a filtered log entry.
 * m_mutex guards the queues, while m_waiting mirrors them as a count per IO under a lock of its
 * own, so IsTaskWaiting does not need m_mutex. Where both locks are held, m_mutex is taken first.
 */
#include "ZuAChannel.h"

#include "ZuATask.h"
#include "ZuFieldObjXml.h"
#include "ZuException.h"
#include "ZuIO/ZuIIO.h"
#include "ZuIO/ZuIPackage.h"
#include "ZuKindFactories.h"
#include "ZuLog.h"
#include "ZuWorkSite/ZuIWorkSite.h"

namespace zuconfiguration {

namespace {

// The IO a task works for; tasks of other classes count under the empty identifier.
ZuIdentify ioOf(const ZuITask &task)
{
    const auto *withId = dynamic_cast<const ZuATask *>(&task);
    return withId ? withId->GetIOId() : ZuIdentify();
}

int levelOf(const ZuITask &task)
{
    return task.GetPriorityLevel() == ZuITask::HighPriority ? 0 : 1;
}

} // namespace

ZuAChannel::ZuAChannel() = default;

ZuAChannel::ZuAChannel(const ZuIWorkSite *workSite)
    : m_workSite(const_cast<ZuIWorkSite *>(workSite))
{
}

ZuAChannel::~ZuAChannel()
{
    // The thread uses the queues and the failure filter, so it must end before they are destroyed.
    // A derived class that overrides RunLoop has to do this in its own destructor too, as
    // ZuAComChannel does, because its part is already gone here.
    EndAndFinish();
}

bool ZuAChannel::LoopChannelFields(FieldsLooper &looper) const
{
    return looper.VisitValue(QStringLiteral("ChannelKind"), int(GetChannelKind()))
        && looper.Visit(QStringLiteral("Identify"), m_identify);
}

void ZuAChannel::LoopFields(FieldsLooper &looper) const
{
    LoopChannelFields(looper);
}

void ZuAChannel::LoopObjectArrays(ArrayLooper fn) const
{
    // Both lists carry the same name, so only their order tells the levels apart.
    auto first = ZuMakeArrayProxy(m_tasks[0]);
    if (!fn(QStringLiteral("Tasks"), first, ZuTaskCreator()))
        return;
    auto second = ZuMakeArrayProxy(m_tasks[1]);
    fn(QStringLiteral("Tasks"), second, ZuTaskCreator());
}

bool ZuAChannel::FromXml(const QDomElement &element)
{
    // ZuAComChannel::FromXml already holds this mutex when it calls here, so the same thread must
    // be able to lock it again.
    ZuMutexLocker locker(m_mutex);
    const bool read = ZuIChannel::FromXml(element);
    // Reading fills the queues without PushTask, so the counts are rebuilt, even after a failed
    // read.
    CountWaiting();
    return read;
}

bool ZuAChannel::ToXml(QDomElement &element) const
{
    ZuMutexLocker locker(m_mutex);
    return ZuIChannel::ToXml(element);
}

ZuIdentify ZuAChannel::GetIdentify() const
{
    ZuMutexLocker locker(m_mutex);
    return (m_workSite ? m_workSite->GetIdentify() : ZuIdentify()).Add(m_identify);
}

void ZuAChannel::setWorkSite(const ZuIWorkSite *workSite)
{
    m_workSite = const_cast<ZuIWorkSite *>(workSite);
}

ZuITask *ZuAChannel::PushTask(const QSharedPointer<ZuITask> &task)
{
    if (!task)
        return nullptr;
    {
        ZuMutexLocker locker(m_mutex);
        QList<QSharedPointer<ZuITask>> &queue = m_tasks[levelOf(*task)];
        if (queue.size() < MaxQueuedTasks) {
            // Checked under m_mutex, so two pushes cannot both start the thread. It may run before
            // the append below, but PickFirstTask then waits for the mutex and finds the task.
            if (!isRunning() && !_IsEnd())
                start();
            queue.append(task);
            {
                QMutexLocker waitingLocker(&m_waitingLock);
                ++m_waiting[ioOf(*task)];
            }
            // A thread that pauses for want of tasks takes this one at once.
            WakeUp();
            return task.data();
        }
    }
    ZU_LOG(zulog::KindError, "信道（%s）的任务队列已满，拒绝了IO（%s）的任务", GetIdentify().ToString().toUtf8().constData(),
           ioOf(*task).ToString().toUtf8().constData());
    return nullptr;
}

bool ZuAChannel::IsTaskWaiting(const ZuIdentify &ioId) const
{
    QMutexLocker locker(&m_waitingLock);
    // Presence is enough because PickFirstTask erases a count that reaches 0. A task already taken
    // to run no longer counts.
    return m_waiting.contains(ioId);
}

QSharedPointer<ZuITask> ZuAChannel::PickFirstTask()
{
    ZuMutexLocker locker(m_mutex);
    for (QList<QSharedPointer<ZuITask>> &queue : m_tasks) {
        if (queue.isEmpty())
            continue;
        const QSharedPointer<ZuITask> task = queue.takeFirst();
        QMutexLocker waitingLocker(&m_waitingLock);
        const auto waiting = m_waiting.find(ioOf(*task));
        // With two tasks queued for an IO, the first pick leaves 1 and the second erases the
        // entry.
        if (waiting != m_waiting.end() && --waiting.value() <= 0)
            m_waiting.erase(waiting);
        return task;
    }
    return QSharedPointer<ZuITask>();
}

void ZuAChannel::CountWaiting()
{
    QMutexLocker locker(&m_waitingLock);
    m_waiting.clear();
    for (const QList<QSharedPointer<ZuITask>> &queue : m_tasks) {
        for (const QSharedPointer<ZuITask> &task : queue)
            ++m_waiting[ioOf(*task)];
    }
}

bool ZuAChannel::WeakSleep() const
{
    ZuMutexLocker locker(m_mutex);
    return !m_tasks[0].isEmpty() || !m_tasks[1].isEmpty();
}

void ZuAChannel::RunLoop()
{
    // The queue has let go of the task by now; this pointer keeps it alive while it runs.
    const QSharedPointer<ZuITask> task = PickFirstTask();
    if (!task)
        return;
    const QString source = ioOf(*task).ToString();
    try {
        RunTask(*task);
        m_failures.Cleared(source);
    } catch (...) {
        ReportFailure(source, ZuFailureFilter::TextOfCurrent());
    }
}

void ZuAChannel::RunTask(ZuITask &task)
{
    const QSharedPointer<ZuIPackage> package = task.Execute(*this);
    // No package counts as success, so RunLoop clears the IO's earlier failures.
    if (!package)
        return;
    const QSharedPointer<ZuIIO> io = m_workSite ? m_workSite->FindIO(package->GetIOId()) : QSharedPointer<ZuIIO>();
    if (!io)
        throw ZuException(QStringLiteral("IO丢失"));
    if (!io->IsAcceptResult()) {
        ZU_LOG(zulog::KindTrace, "得到了返回包，但是不需要接收");
        return;
    }
    // False makes this the real run; ZuAComChannel::Read passes true to only test whether the
    // bytes form a reply.
    if (!io->AcceptResultPackage(*package, false))
        throw ZuException(QStringLiteral("解析包失败"));
}

void ZuAChannel::ReportFailure(const QString &source, const QString &text)
{
    // The end is tested first, so a failure during shutdown is not recorded in the filter either.
    if (_IsEnd() || !m_failures.Appeared(source, text))
        return;
    ZU_LOG(zulog::KindError, "信道（%s）执行失败（%s）：%s", GetIdentify().ToString().toUtf8().constData(),
           source.toUtf8().constData(), text.toUtf8().constData());
}

ZuFailureFilter &ZuAChannel::Failures()
{
    return m_failures;
}

void ZuAChannel::SetIdentify(const QString &identify)
{
    ZuMutexLocker locker(m_mutex);
    m_identify = identify;
}

QList<QSharedPointer<ZuITask>> ZuAChannel::GetTasks(int level) const
{
    ZuMutexLocker locker(m_mutex);
    // A level such as -1 or 2 gives an empty list instead of indexing outside the array.
    return level == 0 || level == 1 ? m_tasks[level] : QList<QSharedPointer<ZuITask>>();
}

ZuIWorkSite *ZuAChannel::GetWorkSite() const
{
    return m_workSite;
}

ZuMutex &ZuAChannel::GetMutex() const
{
    // ZuAComChannel guards its settings and bridge with this lock as well.
    return m_mutex;
}

bool ZuAChannel::storToFile(const QString &path) const
{
    return ZuFieldObjXml::saveToXml(path, *this, QStringLiteral("Channel"));
}

bool ZuAChannel::loadFromFile(const QString &path)
{
    return ZuFieldObjXml::loadFromXml(path, *this);
}

} // namespace zuconfiguration
