#pragma once

#include "zuqtui_global.h"

#include <QFileIconProvider>
#include <QMap>
#include <QObject>
#include <QString>

class QIcon;
class QImage;
class QPixmap;

// The process-wide helper of the file views' QML:
// - file-type pictures: each extension's large icon saved once as a PNG file in the icon cache
//   "ZuSystem/QMLTemp" of the working directory, named by the MD5 of its content, so identical
//   pictures share one file; a cache file that was damaged since is drawn again;
// - the icon size of the file views (Ctrl + mouse wheel changes it);
// - the delayed showing of tool tips, through the keyed timer's wait "tips_wait".
// The cache folder is emptied when the helper is made and removed when it goes; the helper goes
// while the application object is destroyed.
class ZUQTUI_EXPORT ZuQMLHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int iconSize READ GetIconSize NOTIFY onIconSizeChanged)
    Q_PROPERTY(bool tipsVisibale READ IsTipsVisible NOTIFY onTipsVisibleChanged)

public:
    static ZuQMLHelper *instance();

    // The picture of the file type of filePath (the text after the last dot of its name).
    QString GetExtImage(const QString &filePath);
    // The cached picture of the extension (any case); made on a miss. The absolute path of the
    // PNG file, or an empty string when no picture could be made (that answer is cached too).
    QString GetExtImageByExtension(const QString &ext);
    // The folder picture for QFileIconProvider::Folder (cached); an empty string for other types.
    QString GetExtImage(QFileIconProvider::IconType type);
    // A PNG file of the icon's 32 x 32 picture (not cached); its absolute path.
    QString GetImage(const QIcon &icon);

    int GetIconSize() const { return m_iconSize; }
    // Stores the size as it is, without a signal.
    void SetIconSize(int size) { m_iconSize = size; }
    // Grow or shrink by 10 within 110 to 600; both always emit onIconSizeChanged.
    void AddIconSize();
    void CutIconSize();

    bool IsTipsVisible() const { return m_tipsVisible; }

    // The absolute path of the icon cache folder.
    QString GetCacheFolder() const { return m_cacheFolder; }

    Q_INVOKABLE void beginTipsWait();
    Q_INVOKABLE void stopTipsWait();
    // Stores the flag and always emits onTipsVisibleChanged.
    Q_INVOKABLE void setTipsVisible(bool visible);

signals:
    void onIconSizeChanged();
    void onTipsVisibleChanged();

public slots:
    void TipsTimeOut(const QString &key);

private:
    ZuQMLHelper();
    ~ZuQMLHelper() override;
    static void DestroyAtExit();

    static QString __QMLTempSystemPath();
    QString CachedPicture(const QString &key, bool folder);
    QString __GetExtImage(const QPixmap &pixmap);
    QString __GetExtImage(const QImage &image);
    bool IsIntact(const QString &path) const;

    QMap<QString, QString> m_icons;
    QString m_cacheFolder;
    int m_iconSize = 150;
    bool m_tipsVisible = false;
    bool m_tipsWaiting = false;
};
