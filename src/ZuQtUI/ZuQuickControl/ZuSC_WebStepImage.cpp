#include "ZuSC_WebStepImage.h"

#if !defined(ZU_UPDATER_BUILD)

#include <QQmlEngine>

ZuSC_WebStepImage::ZuSC_WebStepImage()
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ZuSC_WebStepImage::~ZuSC_WebStepImage() = default;

void ZuSC_WebStepImage::setImagePath(const QString &path)
{
    if (path == m_imagePath)
        return;
    m_imagePath = path;
    emit imagePathChanged();
}

void ZuSC_WebStepImage::qml_clickImage()
{
    emit imageClicked(m_imagePath);
}

#endif
