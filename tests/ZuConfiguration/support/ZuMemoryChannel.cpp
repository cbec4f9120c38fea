/*
 * Stands in for a real channel without a line or a thread: pushed tasks are recorded, reads take
 * replies queued by the test, and successful writes are kept for it to look at. Tasks run when
 * RunPushed is called, on the caller's thread, with this channel passed to them, so their reads
 * and writes meet the same queues. One mutex guards the queues and counters, so tasks may be
 * pushed from other threads.
 */
#include "ZuMemoryChannel.h"

#include "ZuException.h"
#include "ZuIO/ZuBytePackage.h"
#include "ZuIO/ZuIIO.h"
#include "ZuWorkSite/ZuIWorkSite.h"

#include <QDeadlineTimer>

using namespace zuconfiguration;

namespace zutest {

ZuMemoryChannel::ZuMemoryChannel(const QString &identify, bool canRead, bool canWrite)
    : m_identify(identify)
    , m_canRead(canRead)
    , m_canWrite(canWrite)
{
    m_clock.start();
}

void ZuMemoryChannel::LoopFields(FieldsLooper &looper) const
{
    looper.VisitValue(QStringLiteral("ChannelKind"), int(GetChannelKind()))
        && looper.Visit(QStringLiteral("Identify"), m_identify);
}

ZuIdentify ZuMemoryChannel::GetIdentify() const
{
    return (m_workSite ? m_workSite->GetIdentify() : ZuIdentify()).Add(m_identify);
}

void ZuMemoryChannel::setWorkSite(const ZuIWorkSite *workSite)
{
    m_workSite = const_cast<ZuIWorkSite *>(workSite);
}

ZuITask *ZuMemoryChannel::PushTask(const QSharedPointer<ZuITask> &task)
{
    QMutexLocker locker(&m_mutex);
    m_pushed.append(Pushed{task, m_clock.elapsed()});
    m_pushedCondition.wakeAll();
    return task.data();
}

// An empty queue gives a null package at once, without waiting; the call is counted all the same.
QSharedPointer<ZuIPackage> ZuMemoryChannel::Read(const ZuIdentify &)
{
    QMutexLocker locker(&m_mutex);
    ++m_readCalls;
    if (m_replies.isEmpty())
        return QSharedPointer<ZuIPackage>();
    return QSharedPointer<ZuIPackage>(new ZuBytePackage(m_replies.takeFirst()));
}

bool ZuMemoryChannel::Write(const QSharedPointer<ZuIPackage> &package) const
{
    QMutexLocker locker(&m_mutex);
    ++m_writeCalls;
    // After the answers false, true are queued, the first write fails and is not recorded, the
    // second succeeds, and so do later ones until more answers are queued.
    const bool ok = m_writeAnswers.isEmpty() ? true : m_writeAnswers.takeFirst();
    if (ok)
        m_written.append(package->ToByteArray());
    return ok;
}

void ZuMemoryChannel::QueueReply(const QByteArray &bytes)
{
    QMutexLocker locker(&m_mutex);
    m_replies.append(bytes);
}

void ZuMemoryChannel::QueueWriteAnswers(const QList<bool> &answers)
{
    QMutexLocker locker(&m_mutex);
    m_writeAnswers += answers;
}

QList<ZuMemoryChannel::Pushed> ZuMemoryChannel::PushedTasks() const
{
    QMutexLocker locker(&m_mutex);
    return m_pushed;
}

bool ZuMemoryChannel::WaitForPushed(int count, int timeoutMs) const
{
    // One deadline covers all the waits, so a push that does not yet reach count does not restart
    // the time. Tasks already run count too.
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker locker(&m_mutex);
    while (m_pushed.size() < count) {
        if (!m_pushedCondition.wait(&m_mutex, deadline))
            return m_pushed.size() >= count;
    }
    return true;
}

QList<QByteArray> ZuMemoryChannel::Written() const
{
    QMutexLocker locker(&m_mutex);
    return m_written;
}

int ZuMemoryChannel::WriteCalls() const
{
    QMutexLocker locker(&m_mutex);
    return m_writeCalls;
}

int ZuMemoryChannel::ReadCalls() const
{
    QMutexLocker locker(&m_mutex);
    return m_readCalls;
}

QStringList ZuMemoryChannel::RunPushed()
{
    QStringList failures;
    for (;;) {
        QSharedPointer<ZuITask> task;
        {
            // The lock is let go before Execute, which may call Read, Write or PushTask here and
            // would otherwise deadlock. m_run moves on first, so a failing task is not run again,
            // and tasks pushed meanwhile run in this call.
            QMutexLocker locker(&m_mutex);
            if (m_run >= m_pushed.size())
                break;
            task = m_pushed.at(m_run++).task;
        }
        try {
            const QSharedPointer<ZuIPackage> package = task->Execute(*this);
            if (package && m_workSite) {
                const QSharedPointer<ZuIIO> io = m_workSite->FindIO(package->GetIOId());
                if (!io)
                    throw ZuException(QStringLiteral("IO丢失"));
                if (io->IsAcceptResult() && !io->AcceptResultPackage(*package, false))
                    throw ZuException(QStringLiteral("解析包失败"));
            }
            // One entry per task, in push order: empty for success, also when there was no package
            // or the IO takes no results.
            failures.append(QString());
        } catch (const ZuException &e) {
            failures.append(e.message());
        }
    }
    return failures;
}

} // namespace zutest
