#pragma once

#include "ZuChannel/ZuAReadWriteChannel.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QSet>

#include <atomic>

namespace zutest {

// A real channel (queues, thread, steps) whose line is kept in memory: Write records the bytes,
// Read hands out queued replies and otherwise waits, polling every 10 ms, until the device's
// time-out ("读取Com超时"). Every call notes the IO and the thread it ran on. Held, the channel's
// thread stops at the start of its next call until Release.
class ZuMemoryLineChannel : public zuconfiguration::ZuAReadWriteChannel
{
public:
    explicit ZuMemoryLineChannel(const QString &identify = QStringLiteral("COM1"));
    ~ZuMemoryLineChannel() override;

    QSharedPointer<zuconfiguration::ZuIPackage> Read(const zuconfiguration::ZuIdentify &ioId) override;
    bool Write(const QSharedPointer<zuconfiguration::ZuIPackage> &package) const override;
    zuconfiguration::ChannelKind GetChannelKind() const override { return zuconfiguration::Com232Channel; }

    void QueueReply(const QByteArray &bytes);
    void Hold();
    void Release();
    // True once the thread waits in a held call.
    bool IsWaitingHeld() const { return m_waitingHeld; }

    // One entry per call, in call order: the IO of a Read, the bytes of a Write (as Latin-1 text);
    // and the bytes written.
    QStringList Calls() const;
    QList<QByteArray> Written() const;
    // The threads the calls ran on.
    QSet<Qt::HANDLE> CallThreads() const;

private:
    void Note(const QString &call) const;
    void WaitIfHeld() const;

    mutable QMutex m_lock;
    mutable QStringList m_calls;
    mutable QList<QByteArray> m_written;
    mutable QSet<Qt::HANDLE> m_threads;
    QList<QByteArray> m_replies;
    std::atomic<bool> m_held{false};
    mutable std::atomic<bool> m_waitingHeld{false};
    mutable QSemaphore m_release;
};

} // namespace zutest
