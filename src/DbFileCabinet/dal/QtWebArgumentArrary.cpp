/*
 * Turns stored item texts into one array argument of a SOAP request. The header's template
 * converts the items at construction, so AddToRequest needs only the texts and builds new elements
 * on each call.
 */
#include "QtWebArgumentArrary.h"

#include "QtSoapMessage.h"
#include "QtSoapSimpleType.h"
#include "ZuFieldTraits.h"

#include <memory>

namespace file_browser {

QtWebArgumentArraryBase::QtSoapStructEx::QtSoapStructEx(const QtSoapQName &name)
    : QtSoapContractStruct(name, ArraysNamespace())
{
}

QtWebArgumentArraryBase::QtSoapStructEx::~QtSoapStructEx() = default;

QtWebArgumentArraryBase::QtWebArgumentArraryBase(const QString &key, const QStringList &itemTexts,
                                                 const QString &itemName)
    : IQtWebArgument(key)
    , m_itemTexts(itemTexts)
    , m_itemName(itemName)
{
}

QtWebArgumentArraryBase::~QtWebArgumentArraryBase() = default;

void QtWebArgumentArraryBase::AddToRequest(QtSoapMessage &request) const
{
    auto array = std::make_unique<QtSoapStructEx>(QtSoapQName(GetKey()));
    for (const QString &text : m_itemTexts) {
        // The prefix is bound by the declaration on the enclosing array; an item name of "guid"
        // gives the element "d4p1:guid".
        auto item = std::make_unique<QtSoapSimpleType>(QtSoapQName(QStringLiteral("d4p1:") + m_itemName), text);
        item->setDotnetModel(true);
        array->insert(item.release());
    }
    // The request takes over the array, as the array did its items; an empty list still adds an
    // array element, without items.
    request.addMethodArgument(array.release());
}

QString QtWebArgumentArraryBase::ArraysNamespace()
{
    return QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
}

QString QtWebArrayItemText(const QUuid &key)
{
    return ZuFieldTraits<QUuid>::ToSoapString(key);
}

} // namespace file_browser
