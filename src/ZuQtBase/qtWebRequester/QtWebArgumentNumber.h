/*
 * Turns the number into text before handing it to the message, so T must be a type that
 * QString::number accepts. An int 42 goes out as "42".
 */
#pragma once

#include "IQtWebArgument.h"
#include "QtSoapMessage.h"

// A number argument, written as its decimal text.
template <typename T>
class QtWebArgumentNumber : public IQtWebArgument
{
public:
    QtWebArgumentNumber(const QString &key, T value)
        : IQtWebArgument(key)
        , m_value(value)
    {
    }

    void AddToRequest(QtSoapMessage &request) const override
    {
        request.addMethodArgument(GetKey(), QString(), QString::number(m_value));
    }

private:
    T m_value;
};
