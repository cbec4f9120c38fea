#pragma once

#include <QString>

// The installation's own certificate authority, "certs/cacert.pem" of the program folder (the one
// IceSSL checks the file server's certificate against), is trusted for https as well, beside the
// system's authorities: a publisher may serve an HTTP transfer over https with a certificate of
// either. It goes into Qt's default TLS configuration, which every request of the process starts
// from; certificates are always checked (nothing ignores TLS errors).
class ZuInstallationAuthority
{
public:
    // The number of certificates taken from the file; 0 (nothing changed) when it is missing or
    // holds none.
    static int TrustForHttps(const QString &programFolder);
};
