/*
 * Compares name and URI pairs for item lookups, where the right-hand side is the key and decides
 * whether the URI counts.
 */
#include "QtSoapQName.h"

QtSoapQName::QtSoapQName(const QString &name, const QString &uri)
    : m_name(name)
    , m_uri(uri)
{
}

QtSoapQName &QtSoapQName::operator=(const QString &name)
{
    m_name = name;
    m_uri.clear();
    return *this;
}

QString QtSoapQName::name() const
{
    return m_name;
}

QString QtSoapQName::uri() const
{
    return m_uri;
}

QString QtSoapQName::LocalPart(const QString &qualifiedName)
{
    const int colon = qualifiedName.indexOf(QLatin1Char(':'));
    return colon > 0 ? qualifiedName.mid(colon + 1) : qualifiedName;
}

bool operator==(const QtSoapQName &item, const QtSoapQName &key)
{
    if (item.name().compare(key.name(), Qt::CaseInsensitive) != 0)
        return false;
    // Not symmetric: an item with URI "u" equals a key without one, but with the sides swapped the
    // result is false.
    return key.uri().isEmpty() || item.uri().compare(key.uri(), Qt::CaseInsensitive) == 0;
}

bool operator!=(const QtSoapQName &item, const QtSoapQName &key)
{
    return !(item == key);
}
