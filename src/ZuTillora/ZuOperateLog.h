#pragma once

#include "zutillora_global.h"
#include "ZuFieldsObject.h"

#include <session.h>

#include <QDateTime>
#include <QSharedPointer>
#include <QString>
#include <QUuid>

namespace tillora {

// One operation performed on a device. Fields: KeyGuid, DeviceId (the device's KeyGuid),
// DateTime, Operate.
class ZUTILLORA_EXPORT ZuOperateLog : public ZuFieldsObject
{
public:
    // The null KeyGuid and device, a null time, no text.
    ZuOperateLog();
    ZuOperateLog(const QUuid &keyGuid, const QUuid &deviceId, const QDateTime &dateTime, const QString &operate);
    // From the wire; a null entry raises IceUtil::NullHandleException.
    explicit ZuOperateLog(const OperateLogPtr &wire);
    ZuOperateLog(const ZuOperateLog &other);
    ZuOperateLog &operator=(const ZuOperateLog &other);
    ~ZuOperateLog() override;

    void LoopFields(FieldsLooper &looper) const override;

    OperateLogPtr toIce() const;
    void fromIce(const OperateLogPtr &wire);

    const QUuid &getKeyGuid() const { return m_keyGuid; }
    void setKeyGuid(const QUuid &keyGuid) { m_keyGuid = keyGuid; }
    const QUuid &getDeviceID() const { return m_deviceId; }
    void setDeviceID(const QUuid &deviceId) { m_deviceId = deviceId; }
    const QDateTime &getDateTime() const { return m_dateTime; }
    void setDateTime(const QDateTime &dateTime) { m_dateTime = dateTime; }
    const QString &getOperate() const { return m_operate; }
    void SetOperate(const QString &operate) { m_operate = operate; }

private:
    QUuid m_keyGuid;
    QUuid m_deviceId;
    QDateTime m_dateTime;
    QString m_operate;
};

typedef QSharedPointer<ZuOperateLog> ZuOperateLogPtr;

} // namespace tillora
