/*
 * Sends a package over the channel, trying again at once after a failed write, and then runs the
 * follow-up in the same call, so that the follow-up's package becomes the result. A null package
 * skips the sending and goes straight to the follow-up.
 */
#include "ZuWriteTask.h"

#include "ZuException.h"
#include "ZuIChannel.h"

namespace zuconfiguration {

ZuWriteTask::ZuWriteTask(const ZuIdentify &ioId, PriorityLevel level, const QSharedPointer<ZuIPackage> &package,
                         const QSharedPointer<ZuITask> &followUp)
    : ZuATask(ioId, level)
    , m_package(package)
    , m_followUp(followUp)
{
}

QSharedPointer<ZuIPackage> ZuWriteTask::Execute(ZuIChannel &channel)
{
    if (m_package) {
        bool sent = false;
        // Ends at the first success: with two failed writes and a good third one, attempt is 3 and
        // sent is true, so nothing is thrown.
        for (int attempt = 0; attempt < SendTries && !sent; ++attempt)
            sent = channel.Write(m_package);
        if (!sent)
            throw ZuException(QStringLiteral("发送命令失败"));
    }
    if (m_followUp)
        return m_followUp->Execute(channel);
    return QSharedPointer<ZuIPackage>();
}

TaskKind ZuWriteTask::GetTaskKind() const
{
    return WriteTask;
}

} // namespace zuconfiguration
