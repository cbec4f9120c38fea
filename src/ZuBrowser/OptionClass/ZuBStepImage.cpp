#include "ZuBStepImage.h"

ZuBStepImage::ZuBStepImage() = default;

ZuBStepImage::ZuBStepImage(const QString &imagePath)
    : m_imagePath(imagePath)
{
}

ZuBStepImage::~ZuBStepImage() = default;

void ZuBStepImage::LoopFields(FieldsLooper &looper) const
{
    looper.Visit(QStringLiteral("ImagePath"), m_imagePath);
}
