#pragma once

#include "zuconfiguration_global.h"
#include "ZuATask.h"

namespace zuconfiguration {

// Sends a package (up to three tries) and then runs its follow-up task, typically the read of the
// reply, so request and reply are one unit on the channel. Package and follow-up are not stored.
class ZUCONFIGURATION_EXPORT ZuWriteTask : public ZuATask
{
public:
    ZuWriteTask() = default;
    ZuWriteTask(const ZuIdentify &ioId, PriorityLevel level, const QSharedPointer<ZuIPackage> &package,
                const QSharedPointer<ZuITask> &followUp);

    // Throws ZuException "发送命令失败" when three sends failed; then the follow-up does not run.
    // Answers the follow-up's package, or null without a follow-up.
    QSharedPointer<ZuIPackage> Execute(ZuIChannel &channel) override;
    TaskKind GetTaskKind() const override;

    const QSharedPointer<ZuIPackage> &GetPackage() const { return m_package; }
    const QSharedPointer<ZuITask> &GetFollowUp() const { return m_followUp; }

    static constexpr int SendTries = 3;

private:
    QSharedPointer<ZuIPackage> m_package;
    QSharedPointer<ZuITask> m_followUp;
};

} // namespace zuconfiguration
