#pragma once

#include "ZuField.h"

namespace zuconfiguration {

// The "Value" field a property hands to the fields-object framework: a view, under its own name,
// of the property's value field, so that reading and writing documents go through the
// property's lock like every other access to the value.
class ZuPropertyValueField : public ZuField<QString, QJsonObject>
{
public:
    using Field = ZuField<QString, QJsonObject>;

    ZuPropertyValueField(const QString &name, Field &value)
        : Field(name)
        , m_value(value)
    {
    }

    QString ToString() const override { return m_value.ToString(); }
    QString ToQuoteString() const override { return m_value.ToQuoteString(); }
    QString ToSoapString() const override { return m_value.ToSoapString(); }
    void FromString(const QString &text) override { m_value.FromString(text); }
    void *GetValuePtr() const override { return m_value.GetValuePtr(); }
    bool IsEqual(const Field &other) const override { return m_value.IsEqual(other); }
    void CopyValue(const Field &other) override { m_value.CopyValue(other); }
    // A copy of the value under this field's name (not another view): whoever holds a clone
    // reads it without touching the property again.
    Field *Clone() const override
    {
        Field *copy = m_value.Clone();
        copy->SetName(GetName());
        return copy;
    }
    int GetType() const override { return m_value.GetType(); }

private:
    Field &m_value;
};

} // namespace zuconfiguration
