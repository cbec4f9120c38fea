#pragma once

#include "zuqtbase_global.h"

#include <QString>

// A qualified name of a SOAP item: a name and a namespace URI.
//
// The name is kept verbatim: an item named "d4p1:Field" with an empty URI is written as the element
// d4p1:Field. Reading a received element keeps only the local part of its tag (LocalPart).
class ZUQTBASE_EXPORT QtSoapQName
{
public:
    QtSoapQName(const QString &name = QString(), const QString &uri = QString());

    // Sets the name and clears the URI.
    QtSoapQName &operator=(const QString &name);

    QString name() const;
    QString uri() const;

    // The text after the first ":"; a text without ":" (or starting with it) is its own local part.
    static QString LocalPart(const QString &qualifiedName);

private:
    QString m_name;
    QString m_uri;
};

// Name equality as lookups use it, with the key on the right: the names must be equal without
// regard to case; the URIs are compared (also without regard to case) only when the key has one.
// So a key without a namespace matches by name alone.
ZUQTBASE_EXPORT bool operator==(const QtSoapQName &item, const QtSoapQName &key);
ZUQTBASE_EXPORT bool operator!=(const QtSoapQName &item, const QtSoapQName &key);
