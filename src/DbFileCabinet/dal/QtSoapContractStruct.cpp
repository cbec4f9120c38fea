/*
 * Writes a struct as an element that declares the two namespace prefixes itself, ahead of
 * appending its members.
 */
#include "QtSoapContractStruct.h"

namespace file_browser {

QtSoapContractStruct::QtSoapContractStruct(const QtSoapQName &name, const QString &memberNamespace)
    : QtSoapStruct(name)
    , m_memberNamespace(memberNamespace)
{
}

QtSoapContractStruct::QtSoapContractStruct(const QtSoapContractStruct &other) = default;
QtSoapContractStruct::~QtSoapContractStruct() = default;

QDomElement QtSoapContractStruct::toDomElement(QDomDocument document) const
{
    QDomElement element = createElement(document);
    // Members carry "d4p1:" as part of their names, so without this declaration the prefix would
    // be unbound in the XML.
    element.setAttribute(QStringLiteral("xmlns:d4p1"), m_memberNamespace);
    element.setAttribute(QStringLiteral("xmlns:i"), InstanceNamespace());
    appendChildren(document, element);
    return element;
}

QString QtSoapContractStruct::InstanceNamespace()
{
    return QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
}

} // namespace file_browser
