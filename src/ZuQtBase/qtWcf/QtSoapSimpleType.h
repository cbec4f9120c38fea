#pragma once

#include "QtSoapType.h"

// A SOAP item holding one value: a string, a number or a boolean.
//
// In the .NET model the item is written as a plain element named by its name, marked with
// "s:mustUnderstand" when the name has a namespace (how WCF services expect header items and the
// fields of data contracts). No type attribute is ever written.
class ZUQTBASE_EXPORT QtSoapSimpleType : public QtSoapType
{
public:
    QtSoapSimpleType();
    explicit QtSoapSimpleType(const QtSoapQName &name);
    QtSoapSimpleType(const QtSoapQName &name, int value);
    // A Boolean item; the int is not used.
    QtSoapSimpleType(const QtSoapQName &name, bool value, int dummy);
    QtSoapSimpleType(const QtSoapQName &name, const QString &value);
    QtSoapSimpleType(const QtSoapSimpleType &other);
    QtSoapSimpleType &operator=(const QtSoapSimpleType &other);
    ~QtSoapSimpleType() override;

    // The value becomes invalid; type and name stay.
    void clear() override;
    bool parse(QDomNode node) override;
    bool isValid() const override;
    QVariant value() const override;
    QDomElement toDomElement(QDomDocument document) const override;
    QString toString() const override;
    int toInt() const override;
    bool toBool() const override;

    void setDotnetModel(bool dotnet);
    bool isDotnetModel() const;

private:
    bool m_dotnet = false;
    QVariant m_value;
};
