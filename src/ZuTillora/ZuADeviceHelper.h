#pragma once

#include "zutillora_global.h"
#include "ZuIDeviceHelper.h"

namespace tillora {

class ZuDevice;

// The base of the kind helpers: keeps the device it was made for, which must outlive it.
class ZUTILLORA_EXPORT ZuADeviceHelper : public ZuIDeviceHelper
{
public:
    explicit ZuADeviceHelper(ZuDevice &device);
    ~ZuADeviceHelper() override;

protected:
    ZuDevice &m_device;
};

} // namespace tillora
