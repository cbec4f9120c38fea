/*
 * Turns file-type icons into PNG files whose paths can be handed to QML, and keeps the icon size
 * and tool-tip state that QML binds to. A picture request becomes a key; a hit in m_icons is
 * checked against its file, and a miss is drawn, encoded in memory and saved under its own digest.
 * Tool tips go through the keyed timer: beginTipsWait starts the wait, TipsTimeOut shows the tip
 * and stopTipsWait ends both. The first instance() call makes the object and registers the routine
 * that deletes it.
 */
#include "ZuQMLHelper.h"

#include "FileMD5.h"
#include "ZuBaseFunction.h"
#include "ZuFileTypeIcon.h"
#include "ZuTimer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QQmlEngine>
#include <QSaveFile>

namespace {
const QString kTipsWait = QStringLiteral("tips_wait");
const QString kFolderKey = QStringLiteral("zu_dir");
constexpr int kTipsDelayMs = 800;
constexpr int kIconSizeStep = 10;
constexpr int kIconSizeMin = 110;
constexpr int kIconSizeMax = 600;

ZuQMLHelper *g_instance = nullptr;
} // namespace

ZuQMLHelper *ZuQMLHelper::instance()
{
    if (!g_instance) {
        g_instance = new ZuQMLHelper;
        qAddPostRoutine(&ZuQMLHelper::DestroyAtExit);
    }
    return g_instance;
}

void ZuQMLHelper::DestroyAtExit()
{
    delete g_instance;
    // Cleared so that a later instance() call makes a new object instead of returning the deleted
    // one.
    g_instance = nullptr;
}

QString ZuQMLHelper::__QMLTempSystemPath()
{
    return QStringLiteral("ZuSystem/QMLTemp");
}

// The folder is made absolute once, so a later change of the working directory does not move the
// cache.
ZuQMLHelper::ZuQMLHelper()
    : m_cacheFolder(QDir::current().absoluteFilePath(__QMLTempSystemPath()))
{
    // Keeps a QML engine from garbage-collecting the object when a C++ call hands it to QML.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    zubasefunction::RemoveDirWithContent(m_cacheFolder);
    if (!QDir().mkpath(m_cacheFolder))
        qDebug() << "Create Dir faild!";

    connect(ZuTimer::instance(), &ZuTimer::waitOut, this, &ZuQMLHelper::TipsTimeOut);

    // Draws common types ahead of time, so that the first view finds them in m_icons.
    for (const char *ext : {"zip", "rar", "doc", "docx", "pdf", "xls", "xlsx", "ppt", "pptx", "txt"})
        GetExtImageByExtension(QString::fromLatin1(ext));
    GetExtImage(QFileIconProvider::Folder);
}

ZuQMLHelper::~ZuQMLHelper()
{
    zubasefunction::RemoveDirWithContent(m_cacheFolder);
}

QString ZuQMLHelper::GetExtImage(const QString &filePath)
{
    // For "a.tar.GZ" the suffix is "GZ", looked up as "gz"; a name without a dot gives the empty
    // key.
    return GetExtImageByExtension(QFileInfo(filePath).suffix());
}

QString ZuQMLHelper::GetExtImageByExtension(const QString &ext)
{
    return CachedPicture(ext.toLower(), false);
}

QString ZuQMLHelper::GetExtImage(QFileIconProvider::IconType type)
{
    return type == QFileIconProvider::Folder ? CachedPicture(kFolderKey, true) : QString();
}

// The cached picture of key; a miss, or a file that is no longer what was saved, draws it again.
// A failure is remembered as the empty path.
QString ZuQMLHelper::CachedPicture(const QString &key, bool folder)
{
    const auto cached = m_icons.constFind(key);
    // The empty path is tested first because a remembered failure has no file to check. Every
    // other hit costs an MD5 check of the file.
    if (cached != m_icons.constEnd() && (cached->isEmpty() || IsIntact(*cached)))
        return *cached;
    const QString path = __GetExtImage(folder ? ZuFileTypeIcon::forFolder() : ZuFileTypeIcon::forExtension(key));
    m_icons.insert(key, path);
    return path;
}

QString ZuQMLHelper::GetImage(const QIcon &icon)
{
    return __GetExtImage(icon.pixmap(32, 32, QIcon::Normal, QIcon::Off));
}

QString ZuQMLHelper::__GetExtImage(const QImage &image)
{
    return __GetExtImage(QPixmap::fromImage(image));
}

// Scales the picture to 256 x 256 and keeps it as "<MD5 of the PNG>.png" in the cache folder;
// a file of that name that is intact is used as it is.
QString ZuQMLHelper::__GetExtImage(const QPixmap &pixmap)
{
    if (pixmap.isNull()) {
        qDebug() << "Image save faild!";
        return QString();
    }
    const QPixmap scaled = pixmap.scaled(ZuFileTypeIcon::kLargeSize, ZuFileTypeIcon::kLargeSize,
                                         Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The PNG is encoded in memory first because the file name depends on the digest of its bytes.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !scaled.save(&buffer, "png")) {
        qDebug() << "Image save faild!";
        return QString();
    }
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
    const QString path = m_cacheFolder + QLatin1Char('/') + name;
    if (IsIntact(path))
        return path;

    // QSaveFile writes to a temporary file and renames it in commit(), so a short or failed write
    // leaves no partial PNG under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        qDebug() << "Image save faild!";
        return QString();
    }
    return path;
}

// A cache file is intact when its content still has the MD5 its name tells.
bool ZuQMLHelper::IsIntact(const QString &path) const
{
    // The comparison is case-sensitive and toHex() gives lower-case digits, so GetMD5Str must
    // answer in lower case for a match.
    return FileMD5(path).GetMD5Str() + QStringLiteral(".png") == QFileInfo(path).fileName();
}

void ZuQMLHelper::AddIconSize()
{
    // From 595 one step gives 600, not 605. SetIconSize does not clamp, so a stored 700 also comes
    // back to 600 here.
    m_iconSize = qMin(m_iconSize + kIconSizeStep, kIconSizeMax);
    emit onIconSizeChanged();
}

void ZuQMLHelper::CutIconSize()
{
    m_iconSize = qMax(m_iconSize - kIconSizeStep, kIconSizeMin);
    emit onIconSizeChanged();
}

void ZuQMLHelper::beginTipsWait()
{
    // Set before the timer starts, so that the run-out finds the wait open.
    m_tipsWaiting = true;
    ZuTimer::instance()->waitTime(kTipsWait, kTipsDelayMs);
}

void ZuQMLHelper::stopTipsWait()
{
    // A run-out already on its way from the timer thread is ignored as well.
    m_tipsWaiting = false;
    ZuTimer::instance()->removeWaitTime(kTipsWait);
    m_tipsVisible = false;
    emit onTipsVisibleChanged();
}

void ZuQMLHelper::setTipsVisible(bool visible)
{
    // A running wait is left alone: after setTipsVisible(false) the tip can still appear when the
    // wait ends, which stopTipsWait prevents.
    m_tipsVisible = visible;
    emit onTipsVisibleChanged();
}

void ZuQMLHelper::TipsTimeOut(const QString &key)
{
    // The signal carries the key of whichever wait ended, so other users' keys are dropped here.
    if (key != kTipsWait || !m_tipsWaiting)
        return;
    m_tipsWaiting = false;
    m_tipsVisible = true;
    emit onTipsVisibleChanged();
}
