#pragma once

#include "zutillora_global.h"
#include "ZuFarmKinds.h"
#include "ZuIDeviceHelper.h"

namespace tillora {

class ZuDevice;

// Makes the helper of a device kind (the one factory of the process).
class ZUTILLORA_EXPORT ZuDeviceHelperFactory
{
public:
    static ZuDeviceHelperFactory &instance();

    // A new helper of that kind bound to device, owned by the caller; null for a kind outside 0
    // to 8.
    ZuIDeviceHelper *CreateObject(DeviceKind kind, ZuDevice &device) const;

private:
    ZuDeviceHelperFactory();
    ZuDeviceHelperFactory(const ZuDeviceHelperFactory &) = delete;
    ZuDeviceHelperFactory &operator=(const ZuDeviceHelperFactory &) = delete;
};

} // namespace tillora
