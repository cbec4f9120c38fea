#pragma once

#include "zubrowser_global.h"

#include <QQuickView>

// The picture window's view: one guide-step picture in a red frame ("qrc:/ZuBrowser/ZuBPicture.qml",
// which reaches the view as "ZuBShowImage"; a screen named like the view would see its own type
// under that name). Once the picture is ready the screen reports the size it needs with
// rectChanged; a picture that cannot be loaded reports nothing.
class ZUBROWSER_EXPORT ZuBShowImage : public QQuickView
{
    Q_OBJECT
    Q_PROPERTY(QString imagePath READ imagePath NOTIFY imagePathChanged)

public:
    ZuBShowImage();
    ~ZuBShowImage() override;

    // A local file or an address, as QML's Image takes it.
    QString imagePath() const { return m_imagePath; }
    // Emits imagePathChanged when the path differs (case-sensitive).
    void setImagePath(const QString &path);

    Q_INVOKABLE void changeRect(int width_, int heitht_);

signals:
    void imagePathChanged();
    void rectChanged(int width_, int heitht_);

private:
    QString m_imagePath;
};
