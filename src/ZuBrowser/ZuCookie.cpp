/*
 * Each override takes the mutex and then makes the same call on the shared jar, so the lock is
 * held until the result has been built. Qt's setCookiesFromUrl calls insertCookie on the jar it
 * runs in, here the shared one, so the mutex is not taken a second time on that path.
 */
#include "ZuCookie.h"

#include "ZuMutex.h"

namespace {

// The jar all pages share; its protected operations made callable.
class SharedCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::deleteCookie;
    using QNetworkCookieJar::insertCookie;
    using QNetworkCookieJar::updateCookie;
};

SharedCookieJar &sharedJar()
{
    // Built on first use; the language makes that first construction safe when threads race for
    // it.
    static SharedCookieJar jar;
    return jar;
}

ZuMutex &cookieMutex()
{
    static ZuMutex mutex;
    return mutex;
}

} // namespace

ZuCookie::ZuCookie(QObject *parent)
    : QNetworkCookieJar(parent)
{
}

ZuCookie::~ZuCookie() = default;

QList<QNetworkCookie> ZuCookie::cookiesForUrl(const QUrl &url) const
{
    ZuMutexLocker locker(cookieMutex());
    return sharedJar().cookiesForUrl(url);
}

bool ZuCookie::setCookiesFromUrl(const QList<QNetworkCookie> &cookieList, const QUrl &url)
{
    ZuMutexLocker locker(cookieMutex());
    return sharedJar().setCookiesFromUrl(cookieList, url);
}

bool ZuCookie::insertCookie(const QNetworkCookie &cookie)
{
    ZuMutexLocker locker(cookieMutex());
    return sharedJar().insertCookie(cookie);
}

bool ZuCookie::updateCookie(const QNetworkCookie &cookie)
{
    ZuMutexLocker locker(cookieMutex());
    return sharedJar().updateCookie(cookie);
}

bool ZuCookie::deleteCookie(const QNetworkCookie &cookie)
{
    ZuMutexLocker locker(cookieMutex());
    return sharedJar().deleteCookie(cookie);
}
