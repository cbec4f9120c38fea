/*
 * Moves a device setting between memory, the wire object and the fields framework. toIce and
 * formIce mirror each other, converting texts and keys through ZuWireText, while LoopFields offers
 * the same five members by name to a visitor. A new member has to be added to all three, or it is
 * lost on one of the paths.
 */
#include "ZuDeviceSetting.h"

#include "ZuWireText.h"

#include <IceUtil/Exception.h>

namespace tillora {

ZuDeviceSetting::ZuDeviceSetting()
    : m_keyGuid(QUuid::createUuid())
{
}

ZuDeviceSetting::ZuDeviceSetting(const QUuid &keyGuid, const QString &name, const QString &value,
                                 const QUuid &deviceKeyGuid, DataType dataType)
    : m_keyGuid(keyGuid)
    , m_name(name)
    , m_value(value)
    , m_deviceKeyGuid(deviceKeyGuid)
    , m_dataType(dataType)
{
}

ZuDeviceSetting::ZuDeviceSetting(DataType dataType, const QString &name, const QString &value,
                                 const QUuid &deviceKeyGuid)
    : ZuDeviceSetting(QUuid::createUuid(), name, value, deviceKeyGuid, dataType)
{
}

// A null wire throws out of the constructor, so no half-filled setting comes into being.
ZuDeviceSetting::ZuDeviceSetting(const DeviceSettingPtr &wire)
{
    formIce(wire);
}

ZuDeviceSetting::ZuDeviceSetting(const ZuDeviceSetting &other) = default;
ZuDeviceSetting &ZuDeviceSetting::operator=(const ZuDeviceSetting &other) = default;
ZuDeviceSetting::~ZuDeviceSetting() = default;

void ZuDeviceSetting::LoopFields(FieldsLooper &looper) const
{
    // The && chain ends the walk at the first Visit that returns false: a looper that refuses Name
    // is not shown Value or the fields after it.
    looper.Visit(QStringLiteral("KeyGuid"), m_keyGuid) && looper.Visit(QStringLiteral("Name"), m_name)
        && looper.Visit(QStringLiteral("Value"), m_value)
        && looper.Visit(QStringLiteral("DeviceId"), m_deviceKeyGuid)
        && looper.Visit(QStringLiteral("DataType"), m_dataType);
}

ZuDeviceSetting *ZuDeviceSetting::clone() const
{
    return new ZuDeviceSetting(*this);
}

DeviceSettingPtr ZuDeviceSetting::toIce() const
{
    return new DeviceSetting(ZuWireText::uuidToWire(m_keyGuid), ZuWireText::toWire(m_name),
                             ZuWireText::toWire(m_value), ZuWireText::uuidToWire(m_deviceKeyGuid),
                             m_dataType);
}

void ZuDeviceSetting::formIce(const DeviceSettingPtr &wire)
{
    // Tested before the first assignment, so a null wire leaves this setting as it was.
    if (!wire)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    m_keyGuid = ZuWireText::uuidFromWire(wire->keyGuid);
    m_name = ZuWireText::fromWire(wire->name);
    m_value = ZuWireText::fromWire(wire->value);
    m_deviceKeyGuid = ZuWireText::uuidFromWire(wire->deviceId);
    // DataType has a fixed 32-bit type, so an unnamed number such as 9 survives the cast and goes
    // out again through toIce.
    m_dataType = static_cast<DataType>(wire->dataType);
}

} // namespace tillora
