#pragma once

#include "QtSoapQName.h"

#include <QDomElement>
#include <QDomNamedNodeMap>

// How the SOAP layer reads names and attributes of received elements. With namespace processing
// Qt's DOM reports a tag's and an attribute's local name through tagName() and name(); the names
// as written ("x:root", "xsi:type") are rebuilt here.
namespace qtsoapdom {

// The tag name as written, prefix included.
inline QString TagName(const QDomElement &element)
{
    return element.nodeName();
}

// The local part of the tag name.
inline QString LocalName(const QDomElement &element)
{
    return QtSoapQName::LocalPart(element.nodeName());
}

// The attribute written exactly as name, without a prefix ("xsi:type" is not "type").
inline bool PlainAttribute(const QDomElement &element, const QString &name, QString *value)
{
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        if (attribute.prefix().isEmpty() && attribute.name() == name) {
            *value = attribute.value();
            return true;
        }
    }
    return false;
}

// The value of the first attribute with this local name, whatever its prefix; empty when none.
inline QString AttributeByLocalName(const QDomElement &element, const QString &localName)
{
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        if (QtSoapQName::LocalPart(attribute.name()) == localName)
            return attribute.value();
    }
    return QString();
}

} // namespace qtsoapdom
