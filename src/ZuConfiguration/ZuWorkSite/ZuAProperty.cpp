/*
 * Holds a plain pointer back to the property's device, null until one is set, and loads or stores
 * the property as a document of its own. The pointer is not cleared when the device goes.
 */
#include "ZuAProperty.h"

#include "ZuFieldObjXml.h"

namespace zuconfiguration {

ZuAProperty::ZuAProperty(const ZuIDevice *device)
    : m_device(const_cast<ZuIDevice *>(device))
{
}

ZuIDevice *ZuAProperty::GetDevice() const
{
    return m_device;
}

void ZuAProperty::setDevice(const ZuIDevice *device)
{
    m_device = const_cast<ZuIDevice *>(device);
}

bool ZuAProperty::loadFromFile(const QString &path)
{
    return ZuFieldObjXml::loadFromXml(path, *this);
}

bool ZuAProperty::storeToFile(const QString &path) const
{
    return ZuFieldObjXml::saveToXml(path, *this, QStringLiteral("Property"));
}

} // namespace zuconfiguration
