/*
 * Keeps the line as lists behind one mutex: Read takes the queued replies first in, first out, and
 * Write appends its bytes to another list. Both calls pass WaitIfHeld before Note, so a held call
 * is not yet listed in Calls. The test's thread and the channel's thread share this state through
 * m_lock, two atomic flags and a semaphore.
 */
#include "ZuMemoryLineChannel.h"

#include "ZuBytePackage.h"
#include "ZuComTimeoutException.h"
#include "ZuIO/ZuIIO.h"
#include "ZuWorkSite/ZuIDevice.h"
#include "ZuWorkSite/ZuIWorkSite.h"

#include <QElapsedTimer>
#include <QThread>

using namespace zuconfiguration;

namespace zutest {

ZuMemoryLineChannel::ZuMemoryLineChannel(const QString &identify)
{
    SetIdentify(identify);
}

ZuMemoryLineChannel::~ZuMemoryLineChannel()
{
    // A thread stopped in acquire cannot leave it by itself, so it is let go before the channel is
    // ended.
    Release();
    EndAndFinish();
}

void ZuMemoryLineChannel::QueueReply(const QByteArray &bytes)
{
    QMutexLocker locker(&m_lock);
    m_replies.append(bytes);
}

void ZuMemoryLineChannel::Hold()
{
    m_held = true;
}

void ZuMemoryLineChannel::Release()
{
    if (m_held.exchange(false))
        m_release.release(1000);
}

void ZuMemoryLineChannel::WaitIfHeld() const
{
    if (!m_held)
        return;
    m_waitingHeld = true;
    m_release.acquire();
    m_waitingHeld = false;
}

void ZuMemoryLineChannel::Note(const QString &call) const
{
    QMutexLocker locker(&m_lock);
    m_calls.append(call);
    m_threads.insert(QThread::currentThreadId());
}

QSharedPointer<ZuIPackage> ZuMemoryLineChannel::Read(const ZuIdentify &ioId)
{
    WaitIfHeld();
    Note(ioId.ToString());
    ZuIWorkSite *workSite = GetWorkSite();
    const QSharedPointer<ZuIIO> io = workSite ? workSite->FindIO(ioId) : QSharedPointer<ZuIIO>();
    // Without a work site, IO or device the limit is 0: a pass at 0 ms elapsed still sleeps 10 ms,
    // and the next one throws.
    const long limit = io && io->GetDevice() ? io->GetDevice()->GetTimeout() : 0;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        {
            QMutexLocker locker(&m_lock);
            if (!m_replies.isEmpty())
                return QSharedPointer<ZuIPackage>(new ZuBytePackage(m_replies.takeFirst()));
        }
        if (_IsEnd())
            return QSharedPointer<ZuIPackage>();
        if (timer.elapsed() > limit)
            throw ZuComTimeoutException(QStringLiteral("读取Com超时"));
        QThread::msleep(10);
    }
}

bool ZuMemoryLineChannel::Write(const QSharedPointer<ZuIPackage> &package) const
{
    WaitIfHeld();
    // Note locks m_lock itself and this QMutex is not recursive, so Note has to return before the
    // lock below is taken.
    Note(QString::fromLatin1(package->ToByteArray()));
    QMutexLocker locker(&m_lock);
    m_written.append(package->ToByteArray());
    return true;
}

QStringList ZuMemoryLineChannel::Calls() const
{
    QMutexLocker locker(&m_lock);
    return m_calls;
}

QList<QByteArray> ZuMemoryLineChannel::Written() const
{
    QMutexLocker locker(&m_lock);
    return m_written;
}

QSet<Qt::HANDLE> ZuMemoryLineChannel::CallThreads() const
{
    QMutexLocker locker(&m_lock);
    return m_threads;
}

} // namespace zutest
