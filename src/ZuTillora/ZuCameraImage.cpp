/*
 * Gives a newly made picture its own random key and shows its four fields to a looper.
 */
#include "ZuCameraImage.h"

namespace tillora {

ZuCameraImage::ZuCameraImage()
    : m_keyGuid(QUuid::createUuid())
{
}

// A copy keeps its source's key.
ZuCameraImage::ZuCameraImage(const ZuCameraImage &other) = default;
ZuCameraImage &ZuCameraImage::operator=(const ZuCameraImage &other) = default;
ZuCameraImage::~ZuCameraImage() = default;

void ZuCameraImage::LoopFields(FieldsLooper &looper) const
{
    // The && chain ends the walk at the first Visit that returns false.
    looper.Visit(QStringLiteral("keyGUID"), m_keyGuid) && looper.Visit(QStringLiteral("deviceGUID"), m_deviceGuid)
        && looper.Visit(QStringLiteral("datetime"), m_datetime)
        && looper.Visit(QStringLiteral("imageData"), m_imageData);
}

} // namespace tillora
