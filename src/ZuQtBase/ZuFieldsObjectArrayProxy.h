#pragma once

#include "zuqtbase_global.h"
#include "ZuFieldsObjectProxy.h"

#include <QList>

// Lets the framework fill and read one list of sub-records of a record.
class ZUQTBASE_EXPORT ZuFieldsObjectArrayProxy
{
public:
    virtual ~ZuFieldsObjectArrayProxy();
    // Appends the item's record to the list, which then owns it.
    virtual void Append(ZuFieldsObjectProxy &item) = 0;
    virtual int Count() = 0;
    // The i-th record for 0 <= i < Count(), or null.
    virtual ZuFieldsObject *At(int i) = 0;
};

template <typename L>
class ZuFieldsObjectArrayProxyT;

// Proxy of a QList<T*> member. An item of another class than T is not appended but deleted, so
// the list never holds a null record.
template <typename T>
class ZuFieldsObjectArrayProxyT<QList<T *>> : public ZuFieldsObjectArrayProxy
{
public:
    explicit ZuFieldsObjectArrayProxyT(QList<T *> *list)
        : m_list(list)
    {
    }

    void Append(ZuFieldsObjectProxy &item) override
    {
        ZuFieldsObject *record = item.Get();
        if (T *typed = dynamic_cast<T *>(record))
            m_list->append(typed);
        else
            delete record;
    }

    int Count() override { return m_list->size(); }

    ZuFieldsObject *At(int i) override
    {
        return (i >= 0 && i < m_list->size()) ? m_list->at(i) : nullptr;
    }

private:
    QList<T *> *m_list;
};

template <typename T>
ZuFieldsObjectArrayProxyT<QList<T *>> ZuMakeArrayProxy(const QList<T *> &list)
{
    return ZuFieldsObjectArrayProxyT<QList<T *>>(const_cast<QList<T *> *>(&list));
}
