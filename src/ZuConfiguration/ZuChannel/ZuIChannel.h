#pragma once

#include "zuconfiguration_global.h"
#include "ZuConfigurationKinds.h"
#include "ZuIElement.h"

#include <QSharedPointer>

namespace zuconfiguration {

class ZuIPackage;
class ZuITask;
class ZuIWorkSite;

// One line to field devices. IOs push tasks; the channel runs them one at a time.
class ZUCONFIGURATION_EXPORT ZuIChannel : public ZuIElement
{
public:
    virtual void setWorkSite(const ZuIWorkSite *workSite) = 0;
    // Queues a task for the channel's thread; answers the task queued.
    virtual ZuITask *PushTask(const QSharedPointer<ZuITask> &task) = 0;
    // Reads one package for the IO, or null. Called by tasks on the channel's thread.
    virtual QSharedPointer<ZuIPackage> Read(const ZuIdentify &ioId) = 0;
    // Sends a package; false on failure. Called by tasks on the channel's thread.
    virtual bool Write(const QSharedPointer<ZuIPackage> &package) const = 0;
    virtual bool IsCanRead() const = 0;
    virtual bool IsCanWrite() const = 0;
    virtual ChannelKind GetChannelKind() const = 0;
    // True while a task for the IO waits in the channel's queues (queued, not yet taken). A
    // channel without queues has none waiting.
    virtual bool IsTaskWaiting(const ZuIdentify &ioId) const { return false; }
};

} // namespace zuconfiguration
