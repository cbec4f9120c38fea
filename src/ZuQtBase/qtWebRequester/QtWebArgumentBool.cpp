/*
 * Passes the value on as a bool, so its text form is made by QtSoapMessage and not here.
 */
#include "QtWebArgumentBool.h"
#include "QtSoapMessage.h"

QtWebArgumentBool::QtWebArgumentBool(const QString &key, bool value)
    : IQtWebArgument(key)
    , m_value(value)
{
}

QtWebArgumentBool::~QtWebArgumentBool() = default;

void QtWebArgumentBool::AddToRequest(QtSoapMessage &request) const
{
    request.addMethodArgument(GetKey(), QString(), m_value, 0);
}
