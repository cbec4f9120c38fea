#pragma once

#include "zutillora_global.h"
#include "ZuFieldsObject.h"

#include <QByteArray>
#include <QDateTime>
#include <QUuid>

namespace tillora {

// One picture taken by a camera device. Fields (in lower case, unlike the other records):
// keyGUID, deviceGUID (the camera's KeyGuid), datetime, imageData. No wire form.
class ZUTILLORA_EXPORT ZuCameraImage : public ZuFieldsObject
{
public:
    // A new KeyGuid, the null device, a null time, no data.
    ZuCameraImage();
    ZuCameraImage(const ZuCameraImage &other);
    ZuCameraImage &operator=(const ZuCameraImage &other);
    ~ZuCameraImage() override;

    void LoopFields(FieldsLooper &looper) const override;

    const QUuid &getKeyGUID() const { return m_keyGuid; }
    void setKeyGUID(const QUuid &keyGuid) { m_keyGuid = keyGuid; }
    const QUuid &getDeviceGUID() const { return m_deviceGuid; }
    void setDeviceGUID(const QUuid &deviceGuid) { m_deviceGuid = deviceGuid; }
    const QDateTime &getDatetime() const { return m_datetime; }
    void setDatetime(const QDateTime &datetime) { m_datetime = datetime; }
    const QByteArray &getImageData() const { return m_imageData; }
    void setImageData(const QByteArray &imageData) { m_imageData = imageData; }

private:
    QUuid m_keyGuid;
    QUuid m_deviceGuid;
    QDateTime m_datetime;
    QByteArray m_imageData;
};

} // namespace tillora
