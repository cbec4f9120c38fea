/*
 * Reads through the channel and labels the package with the task's IO; a null from the channel
 * becomes an exception, so Execute does not answer null.
 */
#include "ZuReadTask.h"

#include "ZuException.h"
#include "ZuIChannel.h"
#include "ZuIO/ZuIPackage.h"

namespace zuconfiguration {

QSharedPointer<ZuIPackage> ZuReadTask::Execute(ZuIChannel &channel)
{
    const QSharedPointer<ZuIPackage> package = channel.Read(GetIOId());
    if (!package)
        throw ZuException(QStringLiteral("没有读取到包"));
    package->SetIOId(GetIOId());
    return package;
}

TaskKind ZuReadTask::GetTaskKind() const
{
    return ReadTask;
}

} // namespace zuconfiguration
