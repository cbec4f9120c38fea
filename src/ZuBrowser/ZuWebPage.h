#pragma once

#include "zubrowser_global.h"

#include <QUrl>
#include <QWebPage>

// The browser's page: its engine settings and its rule for links that want a new window. Local
// content may reach neither remote nor file addresses, pages may not read the clipboard, Java
// and plug-ins are off. A clicked link aimed at no frame of this page (a link to a new window)
// is refused; when it is an http or https address, openLink announces it so that the tab can
// open it in a new tab. The page's own network access manager gets the current proxy.
class ZUBROWSER_EXPORT ZuWebPage : public QWebPage
{
    Q_OBJECT

public:
    explicit ZuWebPage(QObject *parent = nullptr);
    ~ZuWebPage() override;

    // Whether a page may ask for this address in a new tab: http and https only.
    static bool isOpenableInTab(const QUrl &url);

signals:
    // Offered; nothing emits it.
    void loadLink(QUrl url);
    void openLink(QUrl url);

protected:
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;

private:
    bool isOwnFrame(const QWebFrame *frame) const;
};
