#pragma once

#include "zuconfiguration_global.h"
#include "ZuATask.h"

namespace zuconfiguration {

// Reads one package for its IO from the channel.
class ZUCONFIGURATION_EXPORT ZuReadTask : public ZuATask
{
public:
    using ZuATask::ZuATask;

    // The package read, carrying the task's IO identifier; throws ZuException "没有读取到包" when
    // the channel read none.
    QSharedPointer<ZuIPackage> Execute(ZuIChannel &channel) override;
    TaskKind GetTaskKind() const override;
};

} // namespace zuconfiguration
