/*
 * Routes file addresses opened through QDesktopServices to this object's open slot while it lives.
 */
#include "ZuOpenedUrls.h"

#include <QDesktopServices>

namespace zutest {

ZuOpenedUrls::ZuOpenedUrls()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

ZuOpenedUrls::~ZuOpenedUrls()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

} // namespace zutest
