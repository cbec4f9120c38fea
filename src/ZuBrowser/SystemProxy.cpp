/*
 * Reads the proxy as an on/off flag and a server text, splits the text into host and port, and
 * sets the result on the application or on one network manager. Both apply methods fetch the
 * values anew, so a change in the source takes effect at the next call. Only applyToApplication
 * compares them with the remembered state and updates it.
 */
#include "SystemProxy.h"
#include "ZuBSettings.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QStringList>
#include <QUrl>

namespace {

SystemProxy::HostPort splitHostPort(const QString &text)
{
    // First and last piece count: "proxy:8080" gives host "proxy" and port 8080, and anything
    // between two colons is dropped.
    const QStringList pieces = text.split(QLatin1Char(':'));
    SystemProxy::HostPort result;
    result.host = pieces.first();
    bool ok = false;
    const int port = pieces.last().toInt(&ok, 10);
    result.port = ok ? port : 0;
    return result;
}

QNetworkProxy httpProxy(const QString &server)
{
    const SystemProxy::HostPort where = SystemProxy::parse(server);
    return QNetworkProxy(QNetworkProxy::HttpProxy, where.host, quint16(where.port), QString(), QString());
}

} // namespace

SystemProxy &SystemProxy::instance()
{
    static SystemProxy proxy;
    return proxy;
}

SystemProxy::SystemProxy(Source source)
    : m_source(std::move(source))
{
}

SystemProxy::Values SystemProxy::readValues()
{
    const ZuBSettings settings;
    Values values;
    if (settings.hasProxySettings()) {
        values.enabled = settings.proxyEnabled();
        values.server = settings.proxyServer();
        return values;
    }
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(QStringLiteral("http://"))));
    // The first HTTP entry wins and other proxy types are passed over; with none, the values stay
    // off and empty.
    for (const QNetworkProxy &proxy : proxies) {
        if (proxy.type() == QNetworkProxy::HttpProxy) {
            values.enabled = true;
            values.server = proxy.hostName() + QLatin1Char(':') + QString::number(proxy.port());
            break;
        }
    }
    return values;
}

SystemProxy::HostPort SystemProxy::parse(const QString &server)
{
    const QStringList parts = server.split(QLatin1Char(';'));
    if (parts.size() == 1)
        return splitHostPort(parts.first());
    const QLatin1String http("http=");
    // In "ftp=a:21;http=b:8080" the second part matches and gives host "b", port 8080; "https="
    // does not match, because the "=" is part of the prefix.
    for (const QString &part : parts) {
        if (part.startsWith(http))
            return splitHostPort(part.mid(http.size()));
    }
    return HostPort();
}

SystemProxy::Values SystemProxy::values() const
{
    return m_source ? m_source() : readValues();
}

void SystemProxy::applyToApplication()
{
    const Values current = values();
    if (current.enabled && (!m_enabled || m_server != current.server))
        QNetworkProxy::setApplicationProxy(httpProxy(current.server));
    else if (!current.enabled && m_enabled)
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // Remembered even when neither branch ran, so a server text that changed while the proxy was
    // off is not lost.
    m_enabled = current.enabled;
    m_server = current.server;
}

void SystemProxy::applyToManager(QNetworkAccessManager *manager) const
{
    if (!manager)
        return;
    const Values current = values();
    manager->setProxy(current.enabled ? httpProxy(current.server) : QNetworkProxy(QNetworkProxy::NoProxy));
}
