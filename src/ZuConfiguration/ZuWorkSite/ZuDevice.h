#pragma once

#include "zuconfiguration_global.h"
#include "ZuADevice.h"

namespace zuconfiguration {

// The standard device, the only device kind.
class ZUCONFIGURATION_EXPORT ZuDevice : public ZuADevice
{
public:
    using ZuADevice::ZuADevice;

    DeviceKind GetDeviceKind() const override;
};

} // namespace zuconfiguration
