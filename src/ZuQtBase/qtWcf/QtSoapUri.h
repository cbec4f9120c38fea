#pragma once

#include <QString>

// Namespace URIs of the SOAP 1.1 layer.
namespace qtsoapuri {

// The SOAP 1.1 envelope; registered under the prefix "s".
inline QString Envelope()
{
    return QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
}

// The SOAP 1.1 encoding (array types).
inline QString Encoding()
{
    return QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
}

// The 1999 XML Schema and XML Schema instance namespaces (array attributes).
inline QString XmlSchema1999()
{
    return QStringLiteral("http://www.w3.org/1999/XMLSchema");
}

inline QString XmlSchemaInstance1999()
{
    return QStringLiteral("http://www.w3.org/1999/XMLSchema-instance");
}

// The namespace a WCF service gives its Action header when WS-Addressing is off.
inline QString WcfAddressingNone()
{
    return QStringLiteral("http://schemas.microsoft.com/ws/2005/05/addressing/none");
}

} // namespace qtsoapuri
