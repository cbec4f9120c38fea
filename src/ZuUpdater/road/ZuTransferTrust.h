#pragma once

namespace zudeployer {
class ZuIFileTransfer;
}

// Whether the road may fetch through a transfer, asked once the transfer is initialised (an HTTP
// transfer without a url has taken the default one then). The Ice transfer goes over IceSSL to
// the publisher's certificate only, and the local copy reads a folder of this machine: both may.
// An HTTP transfer is authenticated only by an https url, whose server certificate Qt checks
// (ZuInstallationAuthority). Any other url is refused with one log line, unless the installation
// allows plain http explicitly (ZuUpdaterSettings::AllowsPlainHttp); then it is used and logged
// as unauthenticated.
class ZuTransferTrust
{
public:
    static bool MayFetch(const zudeployer::ZuIFileTransfer &transfer);
};
