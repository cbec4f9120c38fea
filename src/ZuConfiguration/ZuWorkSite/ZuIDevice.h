#pragma once

#include "zuconfiguration_global.h"
#include "ZuConfigurationKinds.h"
#include "ZuIElement.h"

#include <QList>
#include <QSharedPointer>

class ZuMutex;

namespace zuconfiguration {

class ZuIIO;
class ZuIProperty;
class ZuIPropertyLooper;
class ZuIWorkSite;
struct SlotParam;

// One piece of equipment: its properties and the IOs that exchange them over its channel. Its
// identifier is the identifier of that channel.
class ZUCONFIGURATION_EXPORT ZuIDevice : public ZuIElement
{
public:
    // A copy of the IO list, taken under the list mutex.
    virtual QList<QSharedPointer<ZuIIO>> GetIOs() const = 0;
    virtual ZuIdentify GetChannelId() const = 0;
    virtual QSharedPointer<ZuIIO> FindIO(const ZuIdentify &id) = 0;
    virtual QSharedPointer<ZuIProperty> FindProperty(const ZuIdentify &id) = 0;
    // The value text of a property; throws ZuException when the device has none of that id.
    virtual QString GetPropertyValue(const ZuIdentify &id) = 0;
    // Sets a property from text and notifies; throws ZuException when there is none of that id.
    virtual bool SetPropertyValue(const ZuIdentify &id, const QString &value) = 0;
    virtual bool LoopProperty(ZuIPropertyLooper &looper) const = 0;
    // Hands a property notification to every IO.
    virtual void Slot(const SlotParam &param) = 0;
    virtual ZuIWorkSite *GetWorkSite() const = 0;
    // Milliseconds a channel waits for this device's answer.
    virtual long GetTimeout() const = 0;
    virtual DeviceKind GetDeviceKind() const = 0;
    virtual void setWorkSite(const ZuIWorkSite *workSite) = 0;

    // The work site's list mutex, or the device's own while it has no work site.
    virtual ZuMutex &GetListMutex() const = 0;
};

} // namespace zuconfiguration
