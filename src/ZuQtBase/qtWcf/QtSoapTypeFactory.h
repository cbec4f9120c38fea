#pragma once

#include "zuqtbase_global.h"
#include "QtSmartPtr.h"

#include <QDomNode>
#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>
#include <vector>

class QtSoapType;
class QtSoapTypeConstructorBase;

// The process-wide factory that decides which kind of item a received element becomes (struct,
// array or simple item) and builds it. Safe to use from many request threads at once.
class ZUQTBASE_EXPORT QtSoapTypeFactory
{
public:
    // Elements nested deeper than this are refused (an answer from the network is outside input).
    static constexpr int MaxDepth = 256;

    static QtSoapTypeFactory &instance();

    // Adds a builder under a type name (without regard to case). A taken name is refused with
    // false and an error text. Builders added here stay owned by the caller.
    bool registerHandler(const QString &name, QtSoapTypeConstructorBase *handler);
    // The item read from the element, or a handle holding null (see errorString).
    QtSmartPtr<QtSoapType> soapType(QDomNode node) const;
    QString errorString() const;

    QtSoapTypeFactory(const QtSoapTypeFactory &) = delete;
    QtSoapTypeFactory &operator=(const QtSoapTypeFactory &) = delete;

private:
    template <typename>
    friend class ZuNeverDestroyed;
    QtSoapTypeFactory();
    ~QtSoapTypeFactory();

    QtSoapTypeConstructorBase *handlerFor(const QString &name) const;
    void setErrorString(const QString &text) const;

    mutable QMutex m_lock;
    mutable QString m_errorString;
    QHash<QString, QtSoapTypeConstructorBase *> m_handlers;
    std::vector<std::unique_ptr<QtSoapTypeConstructorBase>> m_ownHandlers;
};
