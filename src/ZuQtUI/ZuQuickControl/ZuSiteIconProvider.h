#pragma once

#include "zuqtui_global.h"

#include <QQuickAsyncImageProvider>

// The image provider "zusiteicon" that every QML host of the controls installs: the picture
// "image://zusiteicon/<host>[:<port>]" is that site's "/favicon.ico", asked for over HTTP (a
// redirect to HTTPS is followed). A missing icon is normal on the web: a site without one, an
// answer that is no picture or larger than MaxBytes, or no answer within TimeoutMs gives no
// picture and no message, where an Image loading the address itself would warn on stderr.
class ZUQTUI_EXPORT ZuSiteIconProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr char Name[] = "zusiteicon";
    static constexpr int TimeoutMs = 10000;
    static constexpr qint64 MaxBytes = 1024 * 1024;

    // The icon's address for a host text ("host" or "host:port"); empty for anything else.
    static QUrl iconAddress(const QString &host);

    // Runs in the engine's image thread; the answer comes from that thread's event loop.
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};
