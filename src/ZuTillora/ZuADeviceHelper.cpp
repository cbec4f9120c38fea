/*
 * Defines both helper destructors and binds the device by reference, without copying it.
 */
#include "ZuADeviceHelper.h"

namespace tillora {

ZuIDeviceHelper::~ZuIDeviceHelper() = default;

ZuADeviceHelper::ZuADeviceHelper(ZuDevice &device)
    : m_device(device)
{
}

ZuADeviceHelper::~ZuADeviceHelper() = default;

} // namespace tillora
