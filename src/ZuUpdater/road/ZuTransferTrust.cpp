#include "ZuTransferTrust.h"

#include "ZuHttpFileTransfer.h"
#include "ZuLog.h"
#include "ZuUpdaterSettings.h"

#include <QUrl>

using namespace zudeployer;

bool ZuTransferTrust::MayFetch(const ZuIFileTransfer &transfer)
{
    const auto *http = dynamic_cast<const ZuHttpFileTransfer *>(&transfer);
    if (!http)
        return true;
    const QString url = http->getUrl();
    if (QUrl(url).scheme() == QLatin1String("https"))
        return true;
    ZU_LOG(zulog::KindError, "the transfer url %s is not https: what comes through it is unauthenticated",
           qUtf8Printable(url));
    if (!ZuUpdaterSettings::RefusesPlainHttp())
        return true;
    ZU_LOG(zulog::KindError, "unauthenticated transfers are refused (ZuUpdater.ini: Security/refusePlainHttp)");
    return false;
}
