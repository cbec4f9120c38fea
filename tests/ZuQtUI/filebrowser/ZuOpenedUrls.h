#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace zutest {

// Stands in for the desktop while it lives: the file addresses QDesktopServices is asked to open
// are recorded instead of opened.
class ZuOpenedUrls : public QObject
{
    Q_OBJECT

public:
    ZuOpenedUrls();
    ~ZuOpenedUrls() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

} // namespace zutest
