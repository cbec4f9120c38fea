#pragma once

#include "zutillora_global.h"
#include "ZuFarmKinds.h"
#include "ZuFieldsObject.h"

#include <session.h>

#include <QDateTime>
#include <QSharedPointer>
#include <QUuid>

namespace tillora {

// One sensor sample. Fields, in this order: KeyGuid, Datetime, DeviceId (the device's KeyGuid),
// Data, DataType.
class ZUTILLORA_EXPORT ZuDeviceData : public ZuFieldsObject
{
public:
    // A new KeyGuid, the null device, a null time, 0.0, data type 0.
    ZuDeviceData();
    // With a new KeyGuid.
    ZuDeviceData(const QUuid &deviceId, double data, SensorDataType dataType, const QDateTime &datetime);
    // From the wire; a null sample raises IceUtil::NullHandleException.
    explicit ZuDeviceData(const DeviceDataPtr &wire);
    ZuDeviceData(const ZuDeviceData &other);
    ZuDeviceData &operator=(const ZuDeviceData &other);
    ~ZuDeviceData() override;

    void LoopFields(FieldsLooper &looper) const override;

    DeviceDataPtr toIce() const;
    void fromIce(const DeviceDataPtr &wire);

    const QUuid &getKeyGuid() const { return m_keyGuid; }
    const QDateTime &getDatetime() const { return m_datetime; }
    void setDatetime(const QDateTime &datetime) { m_datetime = datetime; }
    const QUuid &getDeviceID() const { return m_deviceId; }
    void setDeviceID(const QUuid &deviceId) { m_deviceId = deviceId; }
    const double &getData() const { return m_data; }
    void setData(double data) { m_data = data; }
    const SensorDataType &getDataType() const { return m_dataType; }
    void setDataType(SensorDataType dataType) { m_dataType = dataType; }

private:
    QUuid m_keyGuid;
    QUuid m_deviceId;
    QDateTime m_datetime;
    double m_data = 0.0;
    SensorDataType m_dataType = SensorDataType0;
};

typedef QSharedPointer<ZuDeviceData> ZuDeviceDataPtr;

} // namespace tillora
