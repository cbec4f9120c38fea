#pragma once

#include "ZuAProperty.h"
#include "ZuFieldOwnValueT.h"
#include "ZuPropertyValueField.h"
#include "ZuIDevice.h"

#include <mutex>

namespace zuconfiguration {

// A property over one value type (long, int, QString, QDateTime, QUuid, double, float, short):
// an element of the model and, at the same time, the field that owns the value. The field's name
// is the property's name, the last part of its identifier.
//
// Every operation on the value (the field operations, the text forms, the document's "Value")
// takes the property's own lock for just that access; nothing else runs under it.
//
// Document: "PropertyKind" (written; reading it changes nothing), "Value" and "Name".
template <typename T>
class ZuTProperty : public ZuAProperty, public ZuFieldOwnValueT<QJsonObject, QString, T>
{
public:
    using Field = ZuField<QString, QJsonObject>;
    using ValueField = ZuFieldOwnValueT<QJsonObject, QString, T>;

    ZuTProperty() = default;
    explicit ZuTProperty(const ZuIDevice *device)
        : ZuAProperty(device)
    {
    }
    ZuTProperty(const ZuTProperty &) = delete;
    ZuTProperty &operator=(const ZuTProperty &) = delete;

    // Fields object.
    void LoopFields(FieldsLooper &looper) const override
    {
        if (!looper.VisitValue(QStringLiteral("PropertyKind"), long(GetPropertyKind())))
            return;
        ZuFieldPtr value(new ZuPropertyValueField(QStringLiteral("Value"), const_cast<ZuTProperty &>(*this)));
        if (!looper.OnField(value))
            return;
        looper.Visit(QStringLiteral("Name"), this->GetName());
    }

    // Element.
    ZuIdentify GetIdentify() const override
    {
        const ZuIDevice *device = GetDevice();
        return (device ? device->GetIdentify() : ZuIdentify()).Add(this->GetName());
    }

    // Property.
    QString GetValueString() const override { return ToString(); }
    QString GetValueLiteral() const override { return ToQuoteString(); }
    bool SetValueString(const QString &text) override
    {
        FromString(text);
        return true;
    }
    Field *GetField() override { return this; }
    PropertyKind GetPropertyKind() const override { return PropertyKind(ValueField::GetType()); }

    bool ChangeValueString(const QString &text, bool &changed) override
    {
        const std::lock_guard<std::mutex> locker(m_valueLock);
        const QString before = ValueField::ToString();
        ValueField::FromString(text);
        changed = ValueField::ToString() != before;
        return true;
    }

    ZuFieldPtr CloneValueField() const override { return ZuFieldPtr(Clone()); }

    // Value field, each under the lock. Another field is copied first, so no two property locks
    // are ever held together.
    QString ToString() const override
    {
        const std::lock_guard<std::mutex> locker(m_valueLock);
        return ValueField::ToString();
    }
    QString ToQuoteString() const override
    {
        const std::lock_guard<std::mutex> locker(m_valueLock);
        return ValueField::ToQuoteString();
    }
    QString ToSoapString() const override
    {
        const std::lock_guard<std::mutex> locker(m_valueLock);
        return ValueField::ToSoapString();
    }
    void FromString(const QString &text) override
    {
        const std::lock_guard<std::mutex> locker(m_valueLock);
        ValueField::FromString(text);
    }
    bool IsEqual(const Field &other) const override
    {
        const ZuFieldPtr copy(other.Clone());
        const std::lock_guard<std::mutex> locker(m_valueLock);
        return ValueField::IsEqual(*copy);
    }
    void CopyValue(const Field &other) override
    {
        const ZuFieldPtr copy(other.Clone());
        const std::lock_guard<std::mutex> locker(m_valueLock);
        ValueField::CopyValue(*copy);
    }
    // A plain field of the property's name holding a copy of the value.
    Field *Clone() const override
    {
        const std::lock_guard<std::mutex> locker(m_valueLock);
        return new ValueField(this->GetName(), this->Value());
    }

private:
    mutable std::mutex m_valueLock;
};

} // namespace zuconfiguration
