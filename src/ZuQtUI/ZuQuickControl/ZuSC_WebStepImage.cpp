/*
 * Implements a guide picture that keeps its path and, when QML reports a click, sends that path
 * out with imageClicked(); updater builds omit it.
 */
#include "ZuSC_WebStepImage.h"

#include "ZuSC_SetAndNotify.h"

#if !defined(ZU_UPDATER_BUILD)

#include <QQmlEngine>

ZuSC_WebStepImage::ZuSC_WebStepImage()
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ZuSC_WebStepImage::~ZuSC_WebStepImage() = default;

void ZuSC_WebStepImage::setImagePath(const QString &path)
{
    ZuSC_SetAndNotify(this, m_imagePath, path, &ZuSC_WebStepImage::imagePathChanged);
}

void ZuSC_WebStepImage::qml_clickImage()
{
    emit imageClicked(m_imagePath);
}

#endif
