#pragma once

#include "zuqtbase_global.h"

#include <QMap>
#include <QMutex>
#include <QString>

// The process-wide registry of namespace prefixes (URI -> prefix) used when items are written.
// Every message registers "s" for the SOAP 1.1 envelope; nothing else is registered by this layer.
// Safe to use from many request threads at once.
class ZUQTBASE_EXPORT QtSoapNamespaces
{
public:
    static QtSoapNamespaces &instance();

    // Sets the prefix of the URI, replacing an earlier one.
    void registerNamespace(const QString &prefix, const QString &uri);
    // The registered prefix, or an empty text; a lookup never registers anything.
    QString prefixFor(const QString &uri) const;

    QtSoapNamespaces(const QtSoapNamespaces &) = delete;
    QtSoapNamespaces &operator=(const QtSoapNamespaces &) = delete;

private:
    template <typename>
    friend class ZuNeverDestroyed;
    QtSoapNamespaces();

    mutable QMutex m_lock;
    QMap<QString, QString> m_prefixes;
};
