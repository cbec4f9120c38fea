/*
 * Turns a record into a SOAP method argument in two steps: the constructor writes the record's
 * fields into a contract struct, and AddToRequest hands each message its own copy. The record is
 * read only in the constructor.
 */
#include "QtWebArgumentObject.h"

#include "QtSoapMessage.h"
#include "ZuFieldsObject.h"

#include <memory>

namespace file_browser {

QtWebArgumentObject::QtSoapStructEx::QtSoapStructEx(const QtSoapQName &name)
    : QtSoapContractStruct(name, ModelNamespace())
{
}

QtWebArgumentObject::QtSoapStructEx::QtSoapStructEx(const QtSoapStructEx &other) = default;
QtWebArgumentObject::QtSoapStructEx::~QtSoapStructEx() = default;

QtWebArgumentObject::QtWebArgumentObject(const QString &key, const ZuFieldsObject &record)
    : IQtWebArgument(key)
{
    auto contract = QSharedPointer<QtSoapStructEx>::create(QtSoapQName(key));
    record.ToQtSoapStruct(*contract, QStringLiteral("d4p1:"));
    // From here on the contract is reachable only as const, which is what keeps the shared members
    // unchanged.
    m_contract = contract;
}

QtWebArgumentObject::~QtWebArgumentObject() = default;

// The message takes ownership of the released copy; m_contract stays with the argument.
void QtWebArgumentObject::AddToRequest(QtSoapMessage &request) const
{
    // A copy shares the members, which nobody changes any more.
    request.addMethodArgument(std::make_unique<QtSoapStructEx>(*m_contract).release());
}

QString QtWebArgumentObject::ModelNamespace()
{
    return QStringLiteral("http://schemas.datacontract.org/2004/07/Quarrystore.MODEL");
}

} // namespace file_browser
