#include "ZuInstallationAuthority.h"

#include <QSslCertificate>
#include <QSslConfiguration>

int ZuInstallationAuthority::TrustForHttps(const QString &programFolder)
{
    const QList<QSslCertificate> own =
        QSslCertificate::fromPath(programFolder + QStringLiteral("/certs/cacert.pem"), QSsl::Pem);
    if (own.isEmpty())
        return 0;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + own);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return own.size();
}
