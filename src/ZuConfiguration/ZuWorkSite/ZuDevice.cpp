/*
 * Reports the device kind, which is all that ZuDevice adds to ZuADevice.
 */
#include "ZuDevice.h"

namespace zuconfiguration {

DeviceKind ZuDevice::GetDeviceKind() const
{
    return StandardDevice;
}

} // namespace zuconfiguration
