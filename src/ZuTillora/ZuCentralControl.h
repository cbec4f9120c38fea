#pragma once

#include "zutillora_global.h"
#include "ZuDevice.h"
#include "ZuFieldsObject.h"

#include <session.h>

#include <QList>
#include <QString>
#include <QUuid>

namespace tillora {

// A farm controller owned by a user, with its devices. Fields: KeyGuid, CentralControlID (its own
// identifier text), CentralControlName, UserID; the devices travel on the wire only. Copies share
// the device objects.
class ZUTILLORA_EXPORT ZuCentralControl : public ZuFieldsObject
{
public:
    // A new KeyGuid, empty texts, the null user, no devices.
    ZuCentralControl();
    // From the wire; a null central control or device raises IceUtil::NullHandleException.
    explicit ZuCentralControl(const CentralControlPtr &wire);
    ZuCentralControl(const ZuCentralControl &other);
    ZuCentralControl &operator=(const ZuCentralControl &other);
    ~ZuCentralControl() override;

    void LoopFields(FieldsLooper &looper) const override;
    // The KeyGuid's text (not a column name: never hand this record to an update keyed by
    // GetKey).
    QString GetKey() const override;

    CentralControlPtr toIce() const;
    // Reads the wire members and appends its devices behind the present ones.
    void fromIce(const CentralControlPtr &wire);

    const QUuid &getKeyGUID() const { return m_keyGuid; }
    void setKeyGUID(const QUuid &keyGuid) { m_keyGuid = keyGuid; }
    const QString &getCentralControlID() const { return m_centralControlId; }
    void setCentralControlID(const QString &id) { m_centralControlId = id; }
    const QString &getCentralControlName() const { return m_centralControlName; }
    void setCentralControlName(const QString &name) { m_centralControlName = name; }
    const QUuid &getUserID() const { return m_userId; }
    void setUserID(const QUuid &userId) { m_userId = userId; }
    // A copy of the list.
    QList<ZuDevicePtr> getDeviceList() const { return m_deviceList; }
    void setDeviceList(const QList<ZuDevicePtr> &devices) { m_deviceList = devices; }

private:
    QUuid m_keyGuid;
    QString m_centralControlId;
    QString m_centralControlName;
    QUuid m_userId;
    QList<ZuDevicePtr> m_deviceList;
};

typedef QSharedPointer<ZuCentralControl> ZuCentralControlPtr;

} // namespace tillora
