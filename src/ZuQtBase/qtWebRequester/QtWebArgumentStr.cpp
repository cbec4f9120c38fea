/*
 * Passes the stored text on as it is; nothing is escaped here, so callers give plain text and not
 * markup.
 */
#include "QtWebArgumentStr.h"
#include "QtSoapMessage.h"

QtWebArgumentStr::QtWebArgumentStr(const QString &key, const QString &value)
    : IQtWebArgument(key)
    , m_value(value)
{
}

QtWebArgumentStr::~QtWebArgumentStr() = default;

void QtWebArgumentStr::AddToRequest(QtSoapMessage &request) const
{
    request.addMethodArgument(GetKey(), QString(), m_value);
}
