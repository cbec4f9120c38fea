#pragma once

#include "zuqtbase_global.h"
#include "QtSoapStruct.h"
#include "QtSoapTypeFactory.h"

#include <QByteArray>
#include <QDomDocument>
#include <QString>

// One SOAP 1.1 message: an envelope holding an optional header and a body.
//
// Written as WCF services expect it: the envelope's prefix is "s" and it is the only namespace
// declared on it, s:Header and s:Body carry no declarations, the header and body are created when
// first needed (so a header added first is written first), and no encoding style or schema
// namespace is declared. Reading refuses a document type declaration and elements nested deeper
// than MaxDepth; such input, and any other unreadable text, ends as a VersionMismatch fault.
class ZUQTBASE_EXPORT QtSoapMessage
{
public:
    enum MessageType { Fault = 0, MethodRequest = 1, MethodResponse = 2, OtherType = 3 };
    enum FaultCode { VersionMismatch = 0, MustUnderstand = 1, Client = 2, Server = 3, Other = 4 };

    // Deepest element nesting accepted in a received message.
    static constexpr int MaxDepth = QtSoapTypeFactory::MaxDepth;

    QtSoapMessage();
    QtSoapMessage(const QtSoapMessage &other);
    QtSoapMessage &operator=(const QtSoapMessage &other);
    virtual ~QtSoapMessage();

    // Kind OtherType, no header or body, error text "Unknown error".
    void clear();

    // Parses a received message; false with the reason as a fault inside the message (or, when
    // the envelope's content cannot be read, in Qt's debug log).
    bool setContent(const QByteArray &buffer);
    bool setContent(QDomDocument &document);

    void addHeaderItem(QtSoapType *item);
    void addBodyItem(QtSoapType *item);
    // Appends a new method struct to the body.
    void setMethod(const QtSoapQName &name);
    void setMethod(const QString &name, const QString &uri = QString());
    // Appends an argument to the method struct. Without one the item is refused with a warning and
    // stays the caller's.
    void addMethodArgument(QtSoapType *item);
    void addMethodArgument(const QString &name, const QString &uri, const QString &value);
    // A Boolean argument, written "true" or "false"; the int is not used.
    void addMethodArgument(const QString &name, const QString &uri, bool value, int dummy);
    void addMethodArgument(const QString &name, const QString &uri, int value);

    // The body's first child, or the empty item.
    const QtSoapType &method() const;
    // The method's first child (the Result element of a WCF answer), or the empty item. Takes
    // whatever element the body holds; a caller that knows the operation it called uses the form
    // below.
    const QtSoapType &returnValue() const;
    // Whether the body's first element is the answer of the operation: named operation +
    // "Response" (local name, any letter case, any namespace).
    bool isResponseTo(const QString &operation) const;
    // The return value of the operation: the child named operation + "Result" of the operation's
    // response element. The empty item when the body holds another element (an answer to another
    // operation) or the response holds no such child (an operation without a result).
    const QtSoapType &returnValue(const QString &operation) const;

    // The code of the body's Fault element; Other when there is none or it is no SOAP 1.1 code.
    FaultCode faultCode() const;
    // True when faultCode is one of the four SOAP 1.1 codes.
    bool isFault() const;
    // True when the body holds any Fault element, whatever its code (a WCF service fault too).
    bool containsFault() const;
    const QtSoapType &faultString() const;
    const QtSoapType &faultDetail() const;

    void setFaultCode(FaultCode code);
    void setFaultString(const QString &text);
    void addFaultDetail(QtSoapType *detail);

    // The message as XML text, without an XML declaration.
    QString toXmlString(int indent = 0) const;
    QString errorString() const;

protected:
    void init();
    // The envelope's header / body struct, appended first when missing.
    QtSoapStruct &header();
    QtSoapStruct &body();
    // Checks the outline (an envelope holding a body, after an optional header, in the SOAP 1.1
    // namespace); adds a VersionMismatch fault naming what is wrong.
    bool isValidSoapMessage(const QDomDocument &document);

private:
    const QtSoapType &existingBody() const;
    const QtSoapType &faultElement() const;
    // Clears a request or response message before a fault is built into it.
    void prepareFault();
    QtSoapStruct &faultStruct();
    void addParseError(const QString &message, int line, int column);
    void addStructureError(const QString &text);
    // Refuses a document type declaration and too deep nesting before a DOM is built.
    bool preCheck(const QByteArray &buffer);
    bool acceptArgument(QtSoapType *item);

    MessageType m_type = OtherType;
    QtSoapStruct m_envelope;
    QString m_errorString;
};
