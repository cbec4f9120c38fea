#pragma once

#include "zutillora_global.h"

#include <QByteArray>

namespace tillora {

// Turns a device into a packet and back; one helper kind per device kind.
class ZUTILLORA_EXPORT ZuIDeviceHelper
{
public:
    virtual ~ZuIDeviceHelper();
    virtual QByteArray toPackage() const = 0;
    virtual void fromPackage(const QByteArray &package) = 0;
};

} // namespace tillora
