#pragma once

#include "zubrowser_global.h"

#include <QString>

#include <functional>

class QNetworkAccessManager;

// The browser's proxy. Its values (on or off, and the server text) are the user's proxy
// settings (ZuBSettings, the user file); when the user file holds neither value, the system's
// proxy for HTTP (Qt's system configuration: the http_proxy environment variable here) is taken.
//
// The process-wide object remembers what it applied to the application last, so a new tab
// changes the application's proxy only when the values changed since. Each page's own network
// access manager gets the current values once, when the page is made.
class ZUBROWSER_EXPORT SystemProxy
{
public:
    struct Values
    {
        bool enabled = false;
        QString server;
    };
    struct HostPort
    {
        QString host;
        int port = 0;
    };
    // Where the values come from; the default reads them as described above.
    using Source = std::function<Values()>;

    // The process-wide object, made on first use.
    static SystemProxy &instance();

    explicit SystemProxy(Source source = Source());

    // The user's values, or the system's when the user set none.
    static Values readValues();
    // "host:port", or a list "scheme=host:port;..." of which the "http=" entry counts. A part
    // without ":" gives that text as host and port 0; a port that is not a number gives 0; a
    // list without an "http=" entry gives an empty host and port 0.
    static HostPort parse(const QString &server);

    // Sets the application's proxy when the values differ from those applied last: an HTTP
    // proxy when on, no proxy when turned off. At the first call with the proxy off the
    // application's proxy is left as it is.
    void applyToApplication();
    // Sets the manager's own proxy from the current values (this object's memory unchanged).
    void applyToManager(QNetworkAccessManager *manager) const;

    // The values applied to the application last.
    bool enabled() const { return m_enabled; }
    QString server() const { return m_server; }

private:
    Values values() const;

    Source m_source;
    bool m_enabled = false;
    QString m_server;
};
