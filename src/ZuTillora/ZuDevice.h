#pragma once

#include "zutillora_global.h"
#include "ZuDeviceSetting.h"
#include "ZuFarmKinds.h"
#include "ZuFieldsObject.h"

#include <session.h>

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QUuid>

namespace tillora {

typedef QSharedPointer<ZuDeviceSetting> ZuDeviceSettingPtr;

// One device of a central control with its named settings. Fields: KeyGuid, DeviceId (the
// device's own identifier text), DeviceName, DeviceKind, CentralControlId; the user id and the
// settings travel on the wire only. Copies share the setting objects.
class ZUTILLORA_EXPORT ZuDevice : public ZuFieldsObject
{
public:
    // A new KeyGuid, empty texts, the null central-control key, no settings; the kind (0) is
    // to be given with setDeviceKind or fromIce.
    ZuDevice();
    // Builds the kind's named settings (initSettingList).
    ZuDevice(const QUuid &keyGuid, const QString &deviceId, const QString &deviceName, DeviceKind kind,
             const QString &userId, const QUuid &centralControlId);
    // From the wire; a null device or setting raises IceUtil::NullHandleException.
    explicit ZuDevice(const DevicePtr &wire);
    ZuDevice(const ZuDevice &other);
    ZuDevice &operator=(const ZuDevice &other);
    ~ZuDevice() override;

    void LoopFields(FieldsLooper &looper) const override;

    DevicePtr toIce() const;
    // Reads the wire device's members and appends its settings behind the present ones.
    void fromIce(const DevicePtr &wire);

    const QUuid &getKeyGuid() const { return m_keyGuid; }
    void setKeyGuid(const QUuid &keyGuid) { m_keyGuid = keyGuid; }
    const QString &getDeviceID() const { return m_deviceId; }
    void setDeviceID(const QString &deviceId) { m_deviceId = deviceId; }
    const QString &getDeviceName() const { return m_deviceName; }
    void setDeviceName(const QString &deviceName) { m_deviceName = deviceName; }
    const DeviceKind &getDeviceKind() const { return m_deviceKind; }
    // Stores the kind and rebuilds the settings for it.
    void setDeviceKind(DeviceKind kind);
    const QUuid &getCentralControlId() const { return m_centralControlId; }
    void setCentralControlId(const QUuid &centralControlId) { m_centralControlId = centralControlId; }
    const QString &getUserID() const { return m_userId; }
    void setUserID(const QString &userId) { m_userId = userId; }
    const QList<ZuDeviceSettingPtr> &getSettingList() const { return m_settingList; }
    void setSettingList(const QList<ZuDeviceSettingPtr> &settings) { m_settingList = settings; }

    // Kinds 3, 4 and 5 can be controlled.
    bool isCanContorl() const;
    // 3, 4, 5 in that order.
    static QList<DeviceKind> getCanControlDeviceKinds();

    // The named settings. Each finds the first setting of that exact name; a getter answers
    // false, 0 or 0.0 when it is missing, of another DataType or no number, and a setter then
    // changes nothing.
    bool isRun() const;
    void setRun(bool run);
    bool isWarnValid() const;
    void setWarnValid(bool valid);
    int getStepLength() const;
    void setStepLength(int length);
    int getTotalLength() const;
    void setTotalLength(int length);
    float getUpLimit() const;
    void setUpLimit(float limit);
    float getDownLimit() const;
    void setDownLimit(float limit);

    // The setting of each name, whatever its DataType; null when there is none.
    ZuDeviceSettingPtr getRunSetting() const;
    ZuDeviceSettingPtr getWarnValidSetting() const;
    ZuDeviceSettingPtr getStepLengthSetting() const;
    ZuDeviceSettingPtr getTotalLengthSetting() const;
    ZuDeviceSettingPtr getUpLimitSetting() const;
    ZuDeviceSettingPtr getDownLimitSetting() const;

private:
    void initSettingList();
    ZuDeviceSettingPtr findSettingByName(const QString &name) const;
    // The named setting when it has the given type; null otherwise.
    ZuDeviceSettingPtr typedSetting(const QString &name, DataType type) const;
    bool readBool(const QString &name) const;
    void writeBool(const QString &name, bool value);
    int readInteger(const QString &name) const;
    void writeInteger(const QString &name, int value);
    float readFloat(const QString &name) const;
    void writeFloat(const QString &name, float value);

    QList<ZuDeviceSettingPtr> m_settingList;
    QUuid m_keyGuid;
    QString m_deviceId;
    QString m_deviceName;
    DeviceKind m_deviceKind = KindTemperature;
    QUuid m_centralControlId;
    QString m_userId;
};

typedef QSharedPointer<ZuDevice> ZuDevicePtr;

} // namespace tillora
