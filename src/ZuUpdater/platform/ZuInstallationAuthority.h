#pragma once

#include <QString>

// What https trusts besides the system's authorities: the installation's own authority, but only
// for the publisher's certificate. "certs/publisher_cacert.pem" of the program folder is the
// authority of "certs/cacert.pem" (the one IceSSL checks the file server against) once more, with
// a name constraint that lets nothing but the publisher's subject pass beneath it
// (scripts/make-certs.sh makes it); the suite's other pairs, signed by the same authority, are
// refused over https as over Ice. A certificate there without a critical name constraint is not
// taken (it would vouch for every pair of its authority). It goes into Qt's default TLS
// configuration, which every request of the process starts from; certificates are always checked
// (nothing ignores TLS errors), the host name included.
class ZuInstallationAuthority
{
public:
    // The number of certificates taken from the file; 0 (nothing changed, and a log line saying
    // that https then trusts the system's authorities only) when it is missing or holds none that
    // may be taken.
    static int TrustForHttps(const QString &programFolder);

    static constexpr const char *PublisherAuthorityFile = "certs/publisher_cacert.pem";
};
