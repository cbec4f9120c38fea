#pragma once

#include <QJsonObject>
#include <QSharedPointer>
#include <QString>

// A named, typed handle on one value of a record. The name is the XML attribute name, the SQL
// column name and the SOAP item name. The framework only handles fields through this interface;
// the typed forms are ZuFieldT (bound to a record's member) and ZuFieldOwnValueT (holding its own
// value).
template <typename S, typename J>
class ZuField
{
public:
    explicit ZuField(const S &name)
        : m_name(name)
    {
    }
    virtual ~ZuField() = default;

    // The value as text (XML attribute; six significant digits for floating numbers).
    virtual S ToString() const = 0;
    // The value as bound into SQL: ToString, except that floating numbers keep every digit
    // (the shortest text that reads back as the same value).
    virtual S ToSqlString() const { return ToString(); }
    // The value as a script literal: texts as escaped double-quoted strings.
    virtual S ToQuoteString() const = 0;
    // The value as SOAP text.
    virtual S ToSoapString() const = 0;
    virtual void FromString(const S &text) = 0;
    // Address of the value (the member, or the own value), to find the field of a given member.
    virtual void *GetValuePtr() const = 0;
    // Value equality with a field of the same value type.
    virtual bool IsEqual(const ZuField &other) const = 0;
    virtual void CopyValue(const ZuField &other) = 0;
    // A new field of the same class and name; owned by the caller.
    virtual ZuField *Clone() const = 0;
    // The type code (long 0 ... short 7); throws ZuException for types without a code.
    virtual int GetType() const = 0;

    const S &GetName() const { return m_name; }
    void SetName(const S &name) { m_name = name; }

private:
    S m_name;
};

using ZuFieldPtr = QSharedPointer<ZuField<QString, QJsonObject>>;
