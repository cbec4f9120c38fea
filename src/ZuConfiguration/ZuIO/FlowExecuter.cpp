/*
 * Turns one run of an IO into one task pushed to the channel. The channel's abilities are compared
 * with the IO's needs first; then a read task, a write task, or a write task with the read as its
 * follow-up is pushed. The answer only tells whether PushTask returned a task, not how that task
 * ended.
 */
#include "FlowExecuter.h"

#include "ZuChannel/ZuIChannel.h"
#include "ZuChannel/ZuReadTask.h"
#include "ZuChannel/ZuWriteTask.h"
#include "ZuException.h"
#include "ZuIIO.h"
#include "ZuIPackage.h"
#include "ZuLog.h"
#include "ZuWorkSite/ZuIDevice.h"
#include "ZuWorkSite/ZuIWorkSite.h"

namespace zuconfiguration {

FlowExecuter::FlowExecuter(ZuIChannel *channel, ZuIIO *io)
    : m_channel(channel)
    , m_io(io)
{
}

bool FlowExecuter::Execute(int, const IOArguments &arguments)
{
    const bool canRead = m_channel->IsCanRead();
    const bool canWrite = m_channel->IsCanWrite();
    const bool needRequest = m_io->IsNeedRequest();
    const bool acceptResult = m_io->IsAcceptResult();
    const ZuIdentify ioId = m_io->GetIdentify();
    const auto channelText = [this] { return m_channel->GetIdentify().ToString().toUtf8(); };
    const auto ioText = [&ioId] { return ioId.ToString().toUtf8(); };

    // The two ability checks only log which ability is missing; the exception below names the
    // channel and the IO but not the ability, and it is what ends the run.
    if (!canRead && acceptResult) {
        ZU_LOG(zulog::KindError, "信道（%s）没有读的能力，但是IO（%s）要求读", channelText().constData(),
               ioText().constData());
    }
    if (!canWrite && needRequest) {
        ZU_LOG(zulog::KindError, "信道（%s）没有写的能力，但是IO（%s）要求写", channelText().constData(),
               ioText().constData());
    }
    // An IO that needs nothing counts as done, so a multi-step run goes on to its next step.
    if (!acceptResult && !needRequest) {
        ZU_LOG(zulog::KindError, "既不接收，也不请求的IO：%s", ioText().constData());
        return true;
    }

    if ((needRequest && !canWrite) || (acceptResult && !canRead)) {
        throw ZuException(QStringLiteral("信道能力和IO要求不匹配-->信道：") + m_channel->GetIdentify().ToString()
                          + QStringLiteral("IO：") + ioId.ToString());
    }

    const ZuITask::PriorityLevel level = ZuITask::NormalPriority;
    // Null when no reply is wanted; the write task then has no follow-up and answers a null
    // package.
    const QSharedPointer<ZuITask> read =
        acceptResult ? QSharedPointer<ZuReadTask>::create(ioId, level) : QSharedPointer<ZuReadTask>();
    if (needRequest) {
        // The request is built before the task is pushed, so a failing script leaves nothing on
        // the channel.
        const QSharedPointer<ZuIPackage> request = m_io->CreateRequestPackage(arguments);
        return m_channel->PushTask(QSharedPointer<ZuWriteTask>::create(ioId, level, request, read)) != nullptr;
    }
    // Only reached with acceptResult true, because an IO with neither need has returned above;
    // read is therefore not null.
    return m_channel->PushTask(read) != nullptr;
}

MultiProgramControlRegistry *FlowExecuter::GetThreadRegistry() const
{
    // Any missing link from IO to device to work site gives null, which stands for the
    // process-wide registry.
    ZuIDevice *device = m_io ? m_io->GetDevice() : nullptr;
    ZuIWorkSite *workSite = device ? device->GetWorkSite() : nullptr;
    return workSite ? workSite->GetProgramControlThreads() : nullptr;
}

} // namespace zuconfiguration
