#pragma once

#include "ZuField.h"
#include "ZuFieldTraits.h"

#include <type_traits>

// A field bound to one member of a record. It does not own the member and is valid only while the
// record lives. Template parameters: the JSON object type, the text type, the value type.
template <typename J, typename S, typename T>
class ZuFieldT : public ZuField<S, J>
{
public:
    using Base = ZuField<S, J>;
    using Traits = ZuFieldTraits<T>;

    ZuFieldT(const S &name, T *value)
        : Base(name)
        , m_value(value)
    {
    }

    S ToString() const override { return Traits::ToString(*m_value); }
    S ToSqlString() const override
    {
        if constexpr (std::is_floating_point_v<T>)
            return Traits::ToExactString(*m_value);
        else
            return Traits::ToString(*m_value);
    }
    S ToQuoteString() const override { return Traits::ToQuoteString(*m_value); }
    S ToSoapString() const override { return Traits::ToSoapString(*m_value); }
    void FromString(const S &text) override { Traits::FromString(text, *m_value); }
    void *GetValuePtr() const override { return m_value; }

    bool IsEqual(const Base &other) const override
    {
        if (const auto *typed = dynamic_cast<const ZuFieldT *>(&other))
            return Traits::IsEqual(*m_value, *typed->m_value);
        return ToString() == other.ToString();
    }

    void CopyValue(const Base &other) override
    {
        if (const auto *typed = dynamic_cast<const ZuFieldT *>(&other))
            *m_value = *typed->m_value;
        else
            FromString(other.ToString());
    }

    Base *Clone() const override { return new ZuFieldT(this->GetName(), m_value); }
    int GetType() const override { return Traits::Type(); }

    T &Value() { return *m_value; }
    const T &Value() const { return *m_value; }

protected:
    T *m_value;
};

// Makes the field of one member for a record's LoopFields. Records are const there, while the
// framework also fills them through the same fields, hence the cast.
template <typename T>
inline ZuFieldPtr ZuMakeField(const QString &name, const T &member)
{
    return ZuFieldPtr(new ZuFieldT<QJsonObject, QString, T>(name, const_cast<T *>(&member)));
}
