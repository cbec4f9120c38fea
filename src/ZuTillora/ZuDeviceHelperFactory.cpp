/*
 * Maps a device kind to a newly allocated helper bound to the given device. The factory is one
 * shared instance and keeps no pointer to what it creates, so the caller owns the result.
 */
#include "ZuDeviceHelperFactory.h"

#include "ZuKindDeviceHelperT.h"

namespace tillora {

ZuDeviceHelperFactory::ZuDeviceHelperFactory() = default;

ZuDeviceHelperFactory &ZuDeviceHelperFactory::instance()
{
    // Constructed on the first call; the language makes that initialisation thread-safe.
    static ZuDeviceHelperFactory factory;
    return factory;
}

ZuIDeviceHelper *ZuDeviceHelperFactory::CreateObject(DeviceKind kind, ZuDevice &device) const
{
    switch (kind) {
    case KindTemperature:
        return new ZuTemperatureDeviceHelper(device);
    case KindHumidity:
        return new ZuHumidityDeviceHelper(device);
    case KindInfrared:
        return new ZuInfraredDeviceHelper(device);
    case KindRoller:
        return new ZuRollerDeviceHelper(device);
    case KindWater:
        return new ZuWaterDeviceHelper(device);
    case KindLight:
        return new ZuLightDeviceHelper(device);
    case KindTemhum:
        return new ZuTemhumDeviceHelper(device);
    case KindAir:
        return new ZuAirDeviceHelper(device);
    case KindCamera:
        return new ZuCameraDeviceHelper(device);
    }
    // Reached for a value outside the listed kinds, which ZuDevice::fromIce can store through its
    // cast, so callers must test for null.
    return nullptr;
}

} // namespace tillora
