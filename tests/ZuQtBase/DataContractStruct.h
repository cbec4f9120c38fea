#pragma once

#include "QtSoapStruct.h"

// A struct argument shaped like a .NET data contract: its element declares the "d4p1" prefix (the
// contract's namespace) and holds the members as written.
class DataContractStruct : public QtSoapStruct
{
public:
    static QString ContractNamespace() { return QStringLiteral("http://schemas.datacontract.org/2004/07/Test.MODEL"); }

    explicit DataContractStruct(const QString &name)
        : QtSoapStruct(QtSoapQName(name))
    {
    }

    QDomElement toDomElement(QDomDocument document) const override
    {
        QDomElement element = createElement(document);
        element.setAttribute(QStringLiteral("xmlns:d4p1"), ContractNamespace());
        appendChildren(document, element);
        return element;
    }
};
