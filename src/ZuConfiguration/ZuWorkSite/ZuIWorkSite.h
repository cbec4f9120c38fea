#pragma once

#include "zuconfiguration_global.h"
#include "ZuIElement.h"

#include <QSharedPointer>

class ZuMutex;

namespace zuconfiguration {

class MultiProgramControlRegistry;
class ZuIChannel;
class ZuIIO;
class ZuIProperty;
class ZuIPropertyLooper;
struct SlotParam;

// The root of a configuration: its devices and channels, property access by identifier, the
// fan-out of property notifications and the work clock.
class ZUCONFIGURATION_EXPORT ZuIWorkSite : public ZuIElement
{
public:
    virtual bool StartClock() = 0;
    virtual bool EndClock() = 0;
    // One pass of the work clock.
    virtual void RunWorkClock(long elapsed) = 0;
    virtual QSharedPointer<ZuIIO> FindIO(const ZuIdentify &id) = 0;
    virtual QSharedPointer<ZuIProperty> FindProperty(const ZuIdentify &id) = 0;
    // Visits every property of every device; false when the looper stopped the visit.
    virtual bool LoopProperty(ZuIPropertyLooper &looper) const = 0;
    virtual bool SetPropertyValue(const ZuIdentify &id, const QString &value) = 0;
    // Hands a property notification to every device.
    virtual void Slot(const SlotParam &param) = 0;
    virtual QSharedPointer<ZuIChannel> FindChannel(const ZuIdentify &id) = 0;

    // The mutex under which the lists of the whole model (devices, channels, properties, IOs,
    // slots) change; walks take copies of a list under it and let it go before they call out.
    virtual ZuMutex &GetListMutex() const = 0;

    // The registry of the multi-step runs of this work site's IOs, ended with the work site;
    // null when runs are not kept here.
    virtual MultiProgramControlRegistry *GetProgramControlThreads() { return nullptr; }
};

} // namespace zuconfiguration
