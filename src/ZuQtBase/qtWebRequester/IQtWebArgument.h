#pragma once

#include "zuqtbase_global.h"

#include <QString>

class QtSoapMessage;

// One argument of a SOAP call: an element named by its key inside the operation element.
// Callers add argument classes of their own (structs built from records, for instance).
class ZUQTBASE_EXPORT IQtWebArgument
{
public:
    explicit IQtWebArgument(const QString &key);
    virtual ~IQtWebArgument() = 0;
    // Adds the argument to the message's method element.
    virtual void AddToRequest(QtSoapMessage &request) const = 0;

    QString GetKey() const;

private:
    QString m_key;
};
