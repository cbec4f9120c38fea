#pragma once

#include "dbfilecabinet_global.h"
#include "QtSoapStruct.h"

namespace file_browser {

// A struct element as .NET writes data contracts and serialization arrays: it declares the prefix
// "d4p1" for the namespace of its members and "i" for the XML Schema instance namespace, then
// holds its members as they were inserted (named "d4p1:...").
class DBFILECABINET_EXPORT QtSoapContractStruct : public QtSoapStruct
{
public:
    QtSoapContractStruct(const QtSoapQName &name, const QString &memberNamespace);
    QtSoapContractStruct(const QtSoapContractStruct &other);
    ~QtSoapContractStruct() override;

    QDomElement toDomElement(QDomDocument document) const override;

    // "http://www.w3.org/2001/XMLSchema-instance"
    static QString InstanceNamespace();

private:
    QString m_memberNamespace;
};

} // namespace file_browser
