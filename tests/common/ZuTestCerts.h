#pragma once

#include <QString>

namespace zutest {

// Makes a certificate authority and the server's and client's IceSSL files (cacert.pem,
// s_rsa1024_*.pem, c_rsa1024_*.pem) in folder, through scripts/make-certs.sh. Returns false with
// the script's output in error when that fails.
bool MakeTestCerts(const QString &folder, QString *error = nullptr);

} // namespace zutest
