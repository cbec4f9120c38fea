#pragma once

#include "ZuADeviceHelper.h"
#include "ZuFarmKinds.h"

namespace tillora {

// The helper of one device kind. No kind has a packet form yet: toPackage answers an empty
// packet and fromPackage changes nothing.
template <DeviceKind Kind>
class ZuKindDeviceHelperT : public ZuADeviceHelper
{
public:
    explicit ZuKindDeviceHelperT(ZuDevice &device)
        : ZuADeviceHelper(device)
    {
    }

    QByteArray toPackage() const override { return QByteArray(); }
    void fromPackage(const QByteArray &) override {}
};

typedef ZuKindDeviceHelperT<KindTemperature> ZuTemperatureDeviceHelper;
typedef ZuKindDeviceHelperT<KindHumidity> ZuHumidityDeviceHelper;
typedef ZuKindDeviceHelperT<KindInfrared> ZuInfraredDeviceHelper;
typedef ZuKindDeviceHelperT<KindRoller> ZuRollerDeviceHelper;
typedef ZuKindDeviceHelperT<KindWater> ZuWaterDeviceHelper;
typedef ZuKindDeviceHelperT<KindLight> ZuLightDeviceHelper;
typedef ZuKindDeviceHelperT<KindTemhum> ZuTemhumDeviceHelper;
typedef ZuKindDeviceHelperT<KindAir> ZuAirDeviceHelper;
typedef ZuKindDeviceHelperT<KindCamera> ZuCameraDeviceHelper;

} // namespace tillora
