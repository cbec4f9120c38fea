#pragma once

#include "zutillora_global.h"
#include "ZuFarmKinds.h"
#include "ZuFieldsObject.h"

#include <session.h>

#include <QString>
#include <QUuid>

namespace tillora {

// One named value of a device ("RUN_STATUS", "UP_LIMIT", ...), its value held as text that reads
// according to its DataType. Fields: KeyGuid, Name, Value, DeviceId (the device's KeyGuid),
// DataType.
class ZUTILLORA_EXPORT ZuDeviceSetting : public ZuFieldsObject
{
public:
    // A new KeyGuid, empty texts, the null device key, DataType 4.
    ZuDeviceSetting();
    ZuDeviceSetting(const QUuid &keyGuid, const QString &name, const QString &value,
                    const QUuid &deviceKeyGuid, DataType dataType);
    // With a new KeyGuid.
    ZuDeviceSetting(DataType dataType, const QString &name, const QString &value, const QUuid &deviceKeyGuid);
    // From the wire; a null setting raises IceUtil::NullHandleException.
    explicit ZuDeviceSetting(const DeviceSettingPtr &wire);
    ZuDeviceSetting(const ZuDeviceSetting &other);
    ZuDeviceSetting &operator=(const ZuDeviceSetting &other);
    ~ZuDeviceSetting() override;

    void LoopFields(FieldsLooper &looper) const override;

    // A heap copy that the caller owns.
    ZuDeviceSetting *clone() const;

    DeviceSettingPtr toIce() const;
    // Reads the wire setting's members into this one.
    void formIce(const DeviceSettingPtr &wire);

    const QUuid &getKeyGuid() const { return m_keyGuid; }
    void setKeyGuid(const QUuid &keyGuid) { m_keyGuid = keyGuid; }
    const QString &getName() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &getValue() const { return m_value; }
    void setValue(const QString &value) { m_value = value; }
    const QUuid &getDeviceKeyGuid() const { return m_deviceKeyGuid; }
    void setDeviceKeyGuid(const QUuid &deviceKeyGuid) { m_deviceKeyGuid = deviceKeyGuid; }
    const DataType &getDataType() const { return m_dataType; }
    void setDataType(DataType dataType) { m_dataType = dataType; }

private:
    QUuid m_keyGuid;
    QString m_name;
    QString m_value;
    QUuid m_deviceKeyGuid;
    DataType m_dataType = SettingDefault;
};

} // namespace tillora
