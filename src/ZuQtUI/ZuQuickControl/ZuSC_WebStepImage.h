#pragma once

#include "zuqtui_global.h"

#if !defined(ZU_UPDATER_BUILD)

#include <QObject>
#include <QString>

// One picture of a guide step; a click on it in QML asks the program to show it.
class ZUQTUI_EXPORT ZuSC_WebStepImage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString imagePath READ getImagePath NOTIFY imagePathChanged)

public:
    ZuSC_WebStepImage();
    ~ZuSC_WebStepImage() override;

    QString getImagePath() const { return m_imagePath; }
    void setImagePath(const QString &path);

    Q_INVOKABLE void qml_clickImage();

signals:
    void imagePathChanged();
    void imageClicked(const QString &imagePath);

private:
    QString m_imagePath;
};

#endif
