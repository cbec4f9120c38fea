#pragma once

#include "zubrowser_global.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>

// The cookie jar of one page. It keeps nothing itself: every call goes, under one process-wide
// lock, to the one in-memory jar that all pages share, so a cookie set by a page in one tab is
// sent by the pages of every other tab. Install one per page on the page's network access
// manager (the manager owns it); the shared jar itself is never given to a manager, since a
// manager takes ownership of its jar. Cookies live until the process ends.
class ZUBROWSER_EXPORT ZuCookie : public QNetworkCookieJar
{
    Q_OBJECT

public:
    explicit ZuCookie(QObject *parent = nullptr);
    ~ZuCookie() override;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url) override;
    bool insertCookie(const QNetworkCookie &cookie) override;
    bool updateCookie(const QNetworkCookie &cookie) override;
    bool deleteCookie(const QNetworkCookie &cookie) override;
};
