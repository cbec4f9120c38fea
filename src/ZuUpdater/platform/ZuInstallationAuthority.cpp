/*
 * Reads the certificates of one PEM file in the program folder, keeps those that carry a critical
 * name constraint and adds them to the system's authorities in Qt's default TLS configuration.
 * Requests take their configuration from that default, so the call has to come before the ones
 * that need the added authority.
 */
#include "ZuInstallationAuthority.h"

#include "ZuLog.h"

#include <QSslCertificate>
#include <QSslCertificateExtension>
#include <QSslConfiguration>

namespace {

constexpr const char *NameConstraintsOid = "2.5.29.30";

bool IsConstrained(const QSslCertificate &certificate)
{
    for (const QSslCertificateExtension &extension : certificate.extensions()) {
        // The critical flag matters because a verifier that cannot process a critical extension
        // must reject the chain instead of passing over the constraint.
        if (extension.oid() == QLatin1String(NameConstraintsOid) && extension.isCritical())
            return true;
    }
    return false;
}

} // namespace

int ZuInstallationAuthority::TrustForHttps(const QString &programFolder)
{
    const QString path = programFolder + QLatin1Char('/') + QLatin1String(PublisherAuthorityFile);
    QList<QSslCertificate> taken;
    for (const QSslCertificate &certificate : QSslCertificate::fromPath(path, QSsl::Pem)) {
        if (IsConstrained(certificate))
            taken.append(certificate);
        else
            ZU_LOG(zulog::KindError, "%s: a certificate without a name constraint (\"%s\") is not trusted for https",
                   qUtf8Printable(path), qUtf8Printable(certificate.subjectDisplayName()));
    }
    if (taken.isEmpty()) {
        ZU_LOG(zulog::KindInfo, "%s holds no publisher's authority: https is trusted with the system's authorities only",
               qUtf8Printable(path));
        return 0;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The list is built from the system's authorities, not from the current default, so a second
    // call does not add the same certificates twice.
    configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + taken);
    QSslConfiguration::setDefaultConfiguration(configuration);
    ZU_LOG(zulog::KindInfo,
           "https trusts the system's authorities and, for the publisher's certificate only, the installation's (%s)",
           qUtf8Printable(path));
    return taken.size();
}
