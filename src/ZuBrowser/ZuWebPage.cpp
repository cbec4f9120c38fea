/*
 * Sets the engine attributes and the proxy once, at construction, and afterwards rules on
 * navigations as the engine asks. The ruling rests on two tests: whether the target frame lies in
 * this page's frame tree, and whether the address may open in a tab.
 */
#include "ZuWebPage.h"
#include "SystemProxy.h"

#include <QNetworkRequest>
#include <QWebFrame>
#include <QWebSettings>

ZuWebPage::ZuWebPage(QObject *parent)
    : QWebPage(parent)
{
    // These settings belong to this page and override the global defaults for it alone.
    QWebSettings *page = settings();
    page->setAttribute(QWebSettings::AutoLoadImages, true);
    page->setAttribute(QWebSettings::JavascriptEnabled, true);
    page->setAttribute(QWebSettings::JavaEnabled, false);
    page->setAttribute(QWebSettings::PluginsEnabled, false);
    page->setAttribute(QWebSettings::JavascriptCanOpenWindows, true);
    page->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    page->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, true);
    page->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, true);
    page->setAttribute(QWebSettings::LocalStorageEnabled, true);
    page->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    page->setAttribute(QWebSettings::DnsPrefetchEnabled, true);
    page->setAttribute(QWebSettings::AcceleratedCompositingEnabled, false);
    page->setAttribute(QWebSettings::SpatialNavigationEnabled, true);
    page->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    page->setAttribute(QWebSettings::FrameFlatteningEnabled, true);
    page->setAttribute(QWebSettings::SiteSpecificQuirksEnabled, true);
    page->setAttribute(QWebSettings::JavascriptCanCloseWindows, true);
    page->setAttribute(QWebSettings::CSSRegionsEnabled, true);
    page->setAttribute(QWebSettings::CSSGridLayoutEnabled, true);
    page->setAttribute(QWebSettings::WebAudioEnabled, true);

    // A manager installed on the page later does not get the proxy from here.
    SystemProxy::instance().applyToManager(networkAccessManager());
}

ZuWebPage::~ZuWebPage() = default;

bool ZuWebPage::isOpenableInTab(const QUrl &url)
{
    // QUrl lower-cases the scheme when parsing, so HTTP matches too.
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool ZuWebPage::isOwnFrame(const QWebFrame *frame) const
{
    // Climbs from the frame to its topmost parent. A null frame, which Qt passes for a link to a
    // new window, skips the loop and counts as foreign.
    for (const QWebFrame *f = frame; f; f = f->parentFrame()) {
        if (f == mainFrame())
            return true;
    }
    return false;
}

bool ZuWebPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    if (type != NavigationTypeLinkClicked || isOwnFrame(frame))
        return QWebPage::acceptNavigationRequest(frame, request, type);
    // Other schemes, such as mailto, are dropped without a signal.
    if (isOpenableInTab(request.url()))
        emit openLink(request.url());
    return false;
}
