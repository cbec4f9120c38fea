#include "QtSoapNamespaces.h"
#include "ZuNeverDestroyed.h"

QtSoapNamespaces::QtSoapNamespaces() = default;

QtSoapNamespaces &QtSoapNamespaces::instance()
{
    // Never destroyed: request threads may still write messages while the process exits.
    static ZuNeverDestroyed<QtSoapNamespaces> registry;
    return registry.get();
}

void QtSoapNamespaces::registerNamespace(const QString &prefix, const QString &uri)
{
    QMutexLocker locker(&m_lock);
    m_prefixes.insert(uri, prefix);
}

QString QtSoapNamespaces::prefixFor(const QString &uri) const
{
    QMutexLocker locker(&m_lock);
    return m_prefixes.value(uri);
}
