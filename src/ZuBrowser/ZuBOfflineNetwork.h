#pragma once

#include "zubrowser_global.h"

#include <QQmlNetworkAccessManagerFactory>

// Network managers for a QML engine that must reach nothing: every request they are given (a
// remote import or component, an image, an XMLHttpRequest, of any scheme) fails at once with
// "access denied" and sends nothing. Files an engine reads itself (local components, local
// images) do not go through a network manager and stay readable.
//
// Set on an engine before anything is loaded in it; the one instance lives as long as the
// process, as the engines' network managers may ask for it from any thread.
class ZUBROWSER_EXPORT ZuBOfflineNetwork : public QQmlNetworkAccessManagerFactory
{
public:
    static ZuBOfflineNetwork &instance();

    QNetworkAccessManager *create(QObject *parent) override;

private:
    ZuBOfflineNetwork() = default;
};
