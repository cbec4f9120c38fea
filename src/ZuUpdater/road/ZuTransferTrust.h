#pragma once

namespace zudeployer {
class ZuIFileTransfer;
}

// Whether the road may fetch through a transfer, asked once the transfer is initialised (an HTTP
// transfer without a url has taken the default one then). The Ice transfer goes over IceSSL with
// the server's certificate checked, and the local copy reads a folder of this machine: both may.
// An HTTP transfer is authenticated only by an https url, whose server certificate Qt checks
// (ZuInstallationAuthority); any other url is logged as unauthenticated, and refused when the
// settings say so (ZuUpdaterSettings::RefusesPlainHttp).
class ZuTransferTrust
{
public:
    static bool MayFetch(const zudeployer::ZuIFileTransfer &transfer);
};
