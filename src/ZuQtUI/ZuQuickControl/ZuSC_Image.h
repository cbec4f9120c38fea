#pragma once

#include "ZuASC_Object.h"

#include <QUrl>

// Picture (kind "zusc_image"). A click on the QML item asks the program to show the picture
// (browserImage) when browsing is allowed and a path is set.
class ZUQTUI_EXPORT ZuSC_Image : public ZuASC_Object
{
    Q_OBJECT
    Q_PROPERTY(QUrl imagePath READ qml_GetImageUrl NOTIFY imagePathChanged)
    Q_PROPERTY(bool canBrowser READ isCanBrowser WRITE setCanBrowser NOTIFY canBrowserChanged)

public:
    ZuSC_Image();
    explicit ZuSC_Image(int key);

    QString getControlKind() const override;
    ZuASC_Object *createNew(int key) const override;

    // Stores both when the URL differs from the stored one; an equal URL keeps the old path.
    void setImagePath(const QUrl &url, const QString &path);
    QString getImagePath() const { return m_path; }
    QUrl qml_GetImageUrl() const { return m_url; }
    void setCanBrowser(bool canBrowser);
    bool isCanBrowser() const { return m_canBrowser; }

    Q_INVOKABLE void browserThisImage();

signals:
    void imagePathChanged();
    void canBrowserChanged();
    void browserImage(const QString &path);

private:
    QString m_path;
    QUrl m_url;
    bool m_canBrowser = false;
};
