#pragma once

#include "ZuChannel/ZuIChannel.h"
#include "ZuChannel/ZuITask.h"
#include "ZuIO/ZuIPackage.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QWaitCondition>

namespace zutest {

// A channel kept in memory for tests. It records every task pushed to it (from any thread, with
// the time since the channel was made), answers Write and Read from scripted lists, and runs the
// pushed tasks on demand the way a channel's thread would: each task on this channel, a package
// that comes back handed to its IO's accept script.
class ZuMemoryChannel : public zuconfiguration::ZuIChannel
{
public:
    struct Pushed
    {
        QSharedPointer<zuconfiguration::ZuITask> task;
        qint64 atMs;
    };

    explicit ZuMemoryChannel(const QString &identify = QStringLiteral("COM1"), bool canRead = true,
                             bool canWrite = true);

    void LoopFields(FieldsLooper &looper) const override;
    zuconfiguration::ZuIdentify GetIdentify() const override;
    void setWorkSite(const zuconfiguration::ZuIWorkSite *workSite) override;
    zuconfiguration::ZuITask *PushTask(const QSharedPointer<zuconfiguration::ZuITask> &task) override;
    QSharedPointer<zuconfiguration::ZuIPackage> Read(const zuconfiguration::ZuIdentify &ioId) override;
    bool Write(const QSharedPointer<zuconfiguration::ZuIPackage> &package) const override;
    bool IsCanRead() const override { return m_canRead; }
    bool IsCanWrite() const override { return m_canWrite; }
    zuconfiguration::ChannelKind GetChannelKind() const override { return zuconfiguration::Com232Channel; }

    // Replies Read hands out, one per call (none left: Read answers null).
    void QueueReply(const QByteArray &bytes);
    // Answers of the next Write calls (none left: true).
    void QueueWriteAnswers(const QList<bool> &answers);

    QList<Pushed> PushedTasks() const;
    // Waits up to timeoutMs until at least count tasks were pushed.
    bool WaitForPushed(int count, int timeoutMs) const;
    QList<QByteArray> Written() const;
    int WriteCalls() const;
    int ReadCalls() const;

    // Runs every pushed task not run yet, in push order, and hands each package read to its IO
    // (found through the work site) when the IO accepts results. Exceptions of a task are kept
    // as texts, one per task ("" for none).
    QStringList RunPushed();

private:
    QString m_identify;
    bool m_canRead;
    bool m_canWrite;
    zuconfiguration::ZuIWorkSite *m_workSite = nullptr;
    QElapsedTimer m_clock;

    mutable QMutex m_mutex;
    mutable QWaitCondition m_pushedCondition;
    QList<Pushed> m_pushed;
    int m_run = 0;
    QList<QByteArray> m_replies;
    mutable QList<bool> m_writeAnswers;
    mutable QList<QByteArray> m_written;
    mutable int m_writeCalls = 0;
    int m_readCalls = 0;
};

} // namespace zutest
