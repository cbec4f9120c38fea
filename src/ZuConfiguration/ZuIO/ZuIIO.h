#pragma once

#include "zuconfiguration_global.h"
#include "IOArguments.h"
#include "ZuConfigurationKinds.h"
#include "ZuIElement.h"

#include <QList>
#include <QSharedPointer>

namespace zuconfiguration {

class ZuIChannel;
class ZuIDevice;
class ZuIPackage;
class ZuIProgramControl;
struct SlotParam;

// One exchange between the configuration and a field device: a request built by a script and sent
// on the device's channel, a reply taken apart by a script, or both.
class ZUCONFIGURATION_EXPORT ZuIIO : public ZuIElement
{
public:
    virtual ZuIDevice *GetDevice() const = 0;
    // Declaration lines of the request and accept script functions.
    virtual QString CreateRequestFunction() = 0;
    virtual QString CreateAcceptFunction() = 0;
    virtual bool IsClockIO() const = 0;
    virtual bool IsNeedRequest() const = 0;
    virtual bool IsAcceptResult() const = 0;
    virtual QSharedPointer<ZuIProgramControl> getProgramControl() = 0;
    virtual QSharedPointer<ZuIPackage> CreateRequestPackage(const IOArguments &arguments) = 0;
    // Runs the accept script over the package's bytes; with checkOnly it sets no value.
    virtual bool AcceptResultPackage(const ZuIPackage &package, bool checkOnly) = 0;
    virtual bool PushTaskToChannel(ZuIChannel &channel, const QSharedPointer<ZuIProgramControl> &control) const = 0;
    // Full identifiers of the properties the IO carries, in argument order.
    virtual QList<ZuIdentify> GetPropertys() const = 0;
    // The argument template a slot script uses to call this IO ("[temp, hum]").
    virtual QString BuildSlotArguments() = 0;
    // Runs every slot whose check accepts the notification.
    virtual void Slot(const SlotParam &param) = 0;
    virtual IOKind GetIOKind() const = 0;
    virtual void setDevice(const ZuIDevice *device) = 0;
};

} // namespace zuconfiguration
