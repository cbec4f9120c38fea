/*
 * Holds the picture path, announces changes to it, and relays the size the screen reports.
 */
#include "ZuBShowImage.h"

ZuBShowImage::ZuBShowImage() = default;

ZuBShowImage::~ZuBShowImage()
{
    // Unloads the screen while this object's properties still exist.
    setSource(QUrl());
}

void ZuBShowImage::setImagePath(const QString &path)
{
    if (path == m_imagePath)
        return;
    m_imagePath = path;
    emit imagePathChanged();
}

void ZuBShowImage::changeRect(int width_, int heitht_)
{
    emit rectChanged(width_, heitht_);
}
