#pragma once

#include <QString>
#include <QTemporaryDir>

namespace zutest {

// Makes a certificate authority and the server's, client's and farm router's IceSSL files
// (cacert.pem, s_rsa1024_*.pem, c_rsa1024_*.pem, router_*.pem) in folder, through scripts/make-certs.sh. Returns false with
// the script's output in error when that fails.
bool MakeTestCerts(const QString &folder, QString *error = nullptr);

// A temporary folder with a fresh "certs" folder of test IceSSL files, made the current folder
// while the object lives (the suite's Ice clients and servers read "certs" from there).
class ZuTestCertsFolder
{
public:
    ZuTestCertsFolder();
    ~ZuTestCertsFolder();
    ZuTestCertsFolder(const ZuTestCertsFolder &) = delete;
    ZuTestCertsFolder &operator=(const ZuTestCertsFolder &) = delete;

    bool IsValid() const { return m_valid; }
    QString Error() const { return m_error; }
    QString Path() const { return m_dir.path(); }
    // The absolute path of the "certs" folder.
    QString CertsPath() const { return m_dir.filePath(QStringLiteral("certs")); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
    QString m_error;
    bool m_valid = false;
};

} // namespace zutest
