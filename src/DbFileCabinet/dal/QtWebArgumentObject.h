#pragma once

#include "dbfilecabinet_global.h"
#include "IQtWebArgument.h"
#include "QtSoapContractStruct.h"

#include <QSharedPointer>

class ZuFieldsObject;

namespace file_browser {

// A record sent as a .NET data contract: a struct named by the key whose members are the
// record's fields as "d4p1:<field>" in ordinal order of the names, each in its SOAP text form.
//
// The members are taken from the record when the argument is made: the request is built later,
// on the request's own thread, when the record may be gone.
class DBFILECABINET_EXPORT QtWebArgumentObject : public IQtWebArgument
{
public:
    // The contract's element, whose "d4p1" is the data-contract namespace of the service's model.
    class DBFILECABINET_EXPORT QtSoapStructEx : public QtSoapContractStruct
    {
    public:
        explicit QtSoapStructEx(const QtSoapQName &name);
        QtSoapStructEx(const QtSoapStructEx &other);
        ~QtSoapStructEx() override;
    };

    QtWebArgumentObject(const QString &key, const ZuFieldsObject &record);
    ~QtWebArgumentObject() override;

    void AddToRequest(QtSoapMessage &request) const override;

    // "http://schemas.datacontract.org/2004/07/Quarrystore.MODEL"
    static QString ModelNamespace();

private:
    QSharedPointer<const QtSoapStructEx> m_contract;
};

} // namespace file_browser
