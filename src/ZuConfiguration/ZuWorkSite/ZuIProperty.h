#pragma once

#include "zuconfiguration_global.h"
#include "ZuConfigurationKinds.h"
#include "ZuField.h"
#include "ZuIElement.h"

namespace zuconfiguration {

class ZuIDevice;

// One typed data point of a device. Its value is read and written as text; every access to the
// value holds the property's own lock for just that access.
class ZUCONFIGURATION_EXPORT ZuIProperty : public ZuIElement
{
public:
    virtual QString GetValueString() const = 0;
    // The value as a script literal (ZuField::ToQuoteString).
    virtual QString GetValueLiteral() const = 0;
    virtual bool SetValueString(const QString &text) = 0;
    virtual ZuIDevice *GetDevice() const = 0;
    // The property's own value field; its operations take the property's lock.
    virtual ZuField<QString, QJsonObject> *GetField() = 0;
    virtual PropertyKind GetPropertyKind() const = 0;
    virtual void setDevice(const ZuIDevice *device) = 0;

    // Sets the value from text in one locked step; changed tells whether the value's text form
    // differs from before.
    virtual bool ChangeValueString(const QString &text, bool &changed) = 0;
    // A field of the property's type and name holding a copy of the value, taken in one locked
    // step; it stays as it is whatever happens to the property afterwards.
    virtual ZuFieldPtr CloneValueField() const = 0;
};

} // namespace zuconfiguration
