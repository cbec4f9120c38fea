#pragma once

#include "zuqtbase_global.h"
#include "QtSoapQName.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QString>
#include <QVariant>

// Base of every SOAP item: a type code, a qualified name, an id and an href (plain values, never
// read or written in XML) and the error text of the last failed parse.
//
// The virtual operations below are in a fixed order that derived structs of other libraries rely
// on. Lookups that find nothing return emptyItem(): not valid, without children and read-only.
class ZUQTBASE_EXPORT QtSoapType
{
public:
    enum Type {
        Duration, DateTime, Time, Date, GYearMonth, GYear, GMonthDay, GDay, GMonth, Boolean,
        Base64Binary, HexBinary, Float, Double, AnyURI, QName, NOTATION, String, NormalizedString,
        Token, Language, Name, NMTOKEN, NCName, ID, IDREF, ENTITY, Decimal, Integer,
        NonPositiveInteger, NegativeInteger, Long, Int, Short, Byte, NonNegativeInteger,
        UnsignedLong, PositiveInteger, UnsignedInt, UnsignedShort, UnsignedByte, Array, Struct, Other
    };

    QtSoapType();
    explicit QtSoapType(const QtSoapQName &name, Type type = Other);
    QtSoapType(const QtSoapType &other);
    QtSoapType &operator=(const QtSoapType &other);
    virtual ~QtSoapType();

    virtual void clear();
    virtual bool parse(QDomNode node);
    virtual bool isValid() const;
    virtual int count() const;
    virtual QVariant value() const;
    virtual const QtSoapType &operator[](const QString &name) const;
    virtual QtSoapType &operator[](const QString &name);
    virtual const QtSoapType &operator[](const QtSoapQName &name) const;
    virtual QtSoapType &operator[](const QtSoapQName &name);
    virtual const QtSoapType &operator[](int position) const;
    virtual QtSoapType &operator[](int position);
    virtual QDomElement toDomElement(QDomDocument document) const;
    virtual Type type() const;
    virtual QString id() const;
    virtual QString href() const;
    virtual QString typeName() const;
    virtual QtSoapQName name() const;
    virtual QString toString() const;
    virtual int toInt() const;
    virtual bool toBool() const;

    void setName(const QtSoapQName &name);
    void setId(const QString &id);
    void setHref(const QString &href);
    QString errorString() const;

    // The written name of a type code ("other" outside the table).
    static QString typeToName(Type type);
    // The code of a written name, trimmed and without regard to case; Other when unknown (also for
    // "array", "struct" and "other").
    static Type nameToType(const QString &name);

    // The one item every failed lookup returns. It lives until the process ends and refuses every
    // change (setters and assignment warn and do nothing), so it is safe to share between threads.
    static QtSoapType &emptyItem();

protected:
    void setType(Type type);
    void setErrorString(const QString &text);
    // True for the shared empty item; changes to it are refused.
    bool isReadOnly() const;

private:
    template <typename>
    friend class ZuNeverDestroyed;
    struct ReadOnlyTag {};
    explicit QtSoapType(ReadOnlyTag);
    bool refuseChange(const char *what) const;

    Type m_type;
    QString m_errorString;
    QString m_id;
    QtSoapQName m_name;
    QString m_href;
    bool m_readOnly = false;
};
