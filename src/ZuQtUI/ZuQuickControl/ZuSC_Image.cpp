/*
 * Holds a picture's URL for QML beside the path that is handed to the program when the picture is
 * clicked.
 */
#include "ZuSC_Image.h"

#include "ZuSC_SetAndNotify.h"

ZuSC_Image::ZuSC_Image()
    : ZuSC_Image(-1)
{
}

ZuSC_Image::ZuSC_Image(int key)
    : ZuASC_Object(key)
{
}

QString ZuSC_Image::getControlKind() const
{
    return QStringLiteral("zusc_image");
}

ZuASC_Object *ZuSC_Image::createNew(int key) const
{
    return new ZuSC_Image(key);
}

void ZuSC_Image::setImagePath(const QUrl &url, const QString &path)
{
    if (url == m_url)
        return;
    // Both values are stored before the signal, so a slot that reads the path gets the one
    // belonging to the new URL.
    m_url = url;
    m_path = path;
    emit imagePathChanged();
}

void ZuSC_Image::setCanBrowser(bool canBrowser)
{
    ZuSC_SetAndNotify(this, m_canBrowser, canBrowser, &ZuSC_Image::canBrowserChanged);
}

void ZuSC_Image::browserThisImage()
{
    if (m_canBrowser && !m_path.isEmpty())
        emit browserImage(m_path);
}
