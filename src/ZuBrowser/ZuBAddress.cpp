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
