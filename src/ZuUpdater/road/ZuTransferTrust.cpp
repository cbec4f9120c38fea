/*
 * Lets a transfer through unless it is an HTTP transfer whose url is not https and the settings do
 * not allow that.
 */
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
    // Read as the engine reads it.
    if (QUrl(url, QUrl::TolerantMode).scheme().toLower() == QLatin1String("https"))
        return true;
    // Reached for every other scheme, an empty one included: a url without a scheme is treated
    // like plain http.
    if (!ZuUpdaterSettings::AllowsPlainHttp()) {
        ZU_LOG(zulog::KindError,
               "the transfer url %s is not https and is refused: anyone on the network path could publish "
               "programs that run on this machine (only ZuUpdater.ini's [Security] allowPlainHttp=true allows it)",
               qUtf8Printable(url));
        return false;
    }
    // Logged as an error although the answer is true, so an allowed plain transfer still stands
    // out in the log.
    ZU_LOG(zulog::KindError,
           "the transfer url %s is not https: what comes through it is unauthenticated, allowed by ZuUpdater.ini's "
           "[Security] allowPlainHttp",
           qUtf8Printable(url));
    return true;
}
