/*
 * Turns typed text into a URL, and a URL back into a short site text, by looking at the text
 * alone.
 */
#include "ZuBAddress.h"

QUrl normalizeAddress(const QString &text)
{
    if (text.isEmpty())
        return QUrl();
    const bool needScheme = text.size() <= 4 || text.left(4).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0;
    const bool needWww = needScheme && text.count(QLatin1Char('.')) == 1;
    QString address;
    if (needScheme)
        address += QLatin1String("http://");
    if (needWww)
        address += QLatin1String("www.");
    address += text;
    return QUrl(address, QUrl::TolerantMode);
}

QString hostAndPort(const QUrl &url)
{
    QString site = url.host(QUrl::FullyDecoded);
    if (site.isEmpty())
        return site;
    // A colon in the host means IPv6; the brackets keep it apart from the port, as in
    // "[::1]:8080".
    if (site.contains(QLatin1Char(':')))
        site = QLatin1Char('[') + site + QLatin1Char(']');
    const QString scheme = url.scheme().toLower();
    // Other schemes get -1, so their explicit port is kept.
    const int ownPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    const int port = url.port();
    if (port >= 0 && port != ownPort)
        site += QLatin1Char(':') + QString::number(port);
    return site;
}
