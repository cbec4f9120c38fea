/*
 * Keeps the display state of a row and signals QML when its warning, progress or badge changes.
 * The picture URL is worked out on first request and then reused.
 */
#include "ZuQuickTreeItem_AFile.h"

#include "ZuQMLHelper.h"

#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

ZuQuickTreeItem_AFile::ZuQuickTreeItem_AFile()
    : m_tips(QStringLiteral("test!"))
{
}

void ZuQuickTreeItem_AFile::SetWarning(bool warning)
{
    m_isWarning = warning;
    emit WarningChanged();
}

void ZuQuickTreeItem_AFile::SetHasProgressBar(bool hasProgress)
{
    m_hasProgress = hasProgress;
    emit ProgressChanged();
}

void ZuQuickTreeItem_AFile::SetProgressBar(double progress)
{
    m_progress = progress;
    emit ProgressChanged();
}

void ZuQuickTreeItem_AFile::_SetCountNum(int count)
{
    m_countNum = count;
    emit CountNumChanged();
}

QString ZuQuickTreeItem_AFile::getFileExtWidthDot() const
{
    // An extension "txt" gives ".txt".
    return m_ext.isEmpty() ? QString() : QLatin1Char('.') + m_ext;
}

QString ZuQuickTreeItem_AFile::getImagePath()
{
    // Once a URL is stored, later changes of path or folder flag no longer alter the picture; an
    // empty result is not kept, so the lookup runs again.
    if (!m_imagePath.isEmpty())
        return m_imagePath;
    QString picture;
    if (m_isDir)
        picture = ZuQMLHelper::instance()->GetExtImage(QFileIconProvider::Folder);
    else if (!m_path.isEmpty() && QImageReader(m_path).canRead())
        picture = QFileInfo(m_path).absoluteFilePath(); // a picture shows itself
    else
        picture = ZuQMLHelper::instance()->GetExtImage(m_path);
    m_imagePath = picture.isEmpty() ? QString() : QUrl::fromLocalFile(picture).toString();
    return m_imagePath;
}
