#pragma once

#include "zuqtui_global.h"

#include <QObject>
#include <QString>

namespace zupage_shower {

// One page of the page shower: the location of its picture, as a QML Image source takes it
// (a URL; local files as QUrl::fromLocalFile gives them). QML type "PageInfo" of "com.zutv" 1.0.
class ZUQTUI_EXPORT PageInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString path READ GetPath NOTIFY onPathChanged)

public:
    explicit PageInfo(const QString &path);
    explicit PageInfo(QObject *parent = nullptr);

    QString GetPath() const { return m_path; }
    // Stores the path and always emits onPathChanged.
    void SetPath(const QString &path);

signals:
    void onPathChanged();

private:
    QString m_path;
};

} // namespace zupage_shower
