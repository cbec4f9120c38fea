#pragma once

#include "QtSoapTypeConstructorBase.h"

#include <QMutex>
#include <QMutexLocker>

#include <memory>

// The builder of one item class T: a default T that parses the node. Builders are shared by every
// request thread, so the error text is guarded.
template <typename T>
class QtSoapTypeConstructor : public QtSoapTypeConstructorBase
{
public:
    QtSoapType *createObject(QDomNode node) override
    {
        auto item = std::make_unique<T>();
        if (item->parse(node))
            return item.release();
        QMutexLocker locker(&m_lock);
        m_errorString = item->errorString();
        return nullptr;
    }

    QString errorString() const override
    {
        QMutexLocker locker(&m_lock);
        return m_errorString;
    }

private:
    mutable QMutex m_lock;
    QString m_errorString;
};
