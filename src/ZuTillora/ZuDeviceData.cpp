/*
 * Carries one sensor sample between its wire form and the named fields that a FieldsLooper walks.
 * A sample made locally gets a fresh key, while one read by fromIce takes its key from the wire.
 */
#include "ZuDeviceData.h"

#include "ZuWireText.h"

#include <IceUtil/Exception.h>

namespace tillora {

ZuDeviceData::ZuDeviceData()
    : m_keyGuid(QUuid::createUuid())
{
}

ZuDeviceData::ZuDeviceData(const QUuid &deviceId, double data, SensorDataType dataType,
                           const QDateTime &datetime)
    : m_keyGuid(QUuid::createUuid())
    , m_deviceId(deviceId)
    , m_datetime(datetime)
    , m_data(data)
    , m_dataType(dataType)
{
}

ZuDeviceData::ZuDeviceData(const DeviceDataPtr &wire)
{
    fromIce(wire);
}

ZuDeviceData::ZuDeviceData(const ZuDeviceData &other) = default;
ZuDeviceData &ZuDeviceData::operator=(const ZuDeviceData &other) = default;
ZuDeviceData::~ZuDeviceData() = default;

void ZuDeviceData::LoopFields(FieldsLooper &looper) const
{
    // A Visit that returns false ends the walk, and the fields after it are not visited.
    looper.Visit(QStringLiteral("KeyGuid"), m_keyGuid) && looper.Visit(QStringLiteral("Datetime"), m_datetime)
        && looper.Visit(QStringLiteral("DeviceId"), m_deviceId) && looper.Visit(QStringLiteral("Data"), m_data)
        && looper.Visit(QStringLiteral("DataType"), m_dataType);
}

DeviceDataPtr ZuDeviceData::toIce() const
{
    // The wire constructor takes the device before the time, the reverse of the order in
    // LoopFields.
    return new DeviceData(ZuWireText::uuidToWire(m_keyGuid), ZuWireText::uuidToWire(m_deviceId),
                          ZuWireText::dateToWire(m_datetime), m_data, m_dataType);
}

void ZuDeviceData::fromIce(const DeviceDataPtr &wire)
{
    // Comes first so that a null sample throws with no member changed.
    if (!wire)
        throw IceUtil::NullHandleException(__FILE__, __LINE__);
    m_keyGuid = ZuWireText::uuidFromWire(wire->keyGuid);
    m_deviceId = ZuWireText::uuidFromWire(wire->deviceId);
    m_datetime = ZuWireText::dateFromWire(wire->dateTime);
    m_data = wire->data;
    m_dataType = wire->dataType;
}

} // namespace tillora
