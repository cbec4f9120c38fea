#pragma once

#include "zuqtbase_global.h"
#include "ZuFieldsObjectProxy.h"

#include <QList>
#include <QSharedPointer>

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

// Proxy of a QList<QSharedPointer<T>> member. An item from a ZuFieldsObjectOwnerProxy is shared;
// an item from a proxy over a bare pointer is taken over. An item of another class than T is
// not appended (and freed), so the list never holds a null record.
template <typename T>
class ZuFieldsObjectArrayProxyT<QList<QSharedPointer<T>>> : public ZuFieldsObjectArrayProxy
{
public:
    explicit ZuFieldsObjectArrayProxyT(QList<QSharedPointer<T>> *list)
        : m_list(list)
    {
    }

    void Append(ZuFieldsObjectProxy &item) override
    {
        if (const auto *owner = dynamic_cast<const ZuFieldsObjectOwnerProxy *>(&item)) {
            if (const QSharedPointer<T> typed = qSharedPointerDynamicCast<T>(owner->Shared()))
                m_list->append(typed);
            return;
        }
        ZuFieldsObject *record = item.Get();
        if (T *typed = dynamic_cast<T *>(record))
            m_list->append(QSharedPointer<T>(typed));
        else
            delete record;
    }

    int Count() override { return m_list->size(); }

    ZuFieldsObject *At(int i) override
    {
        return (i >= 0 && i < m_list->size()) ? m_list->at(i).data() : nullptr;
    }

private:
    QList<QSharedPointer<T>> *m_list;
};

// Proxy of a QList<T> member holding records by value. Append copies the item's record; the
// item's proxy keeps what it owned (see ZuNewOwnedItemCreator). An item of another class is left
// out.
template <typename T>
class ZuFieldsObjectArrayProxyT<QList<T>> : public ZuFieldsObjectArrayProxy
{
public:
    explicit ZuFieldsObjectArrayProxyT(QList<T> *list)
        : m_list(list)
    {
    }

    void Append(ZuFieldsObjectProxy &item) override
    {
        if (const T *typed = dynamic_cast<const T *>(item.Get()))
            m_list->append(*typed);
    }

    int Count() override { return m_list->size(); }

    ZuFieldsObject *At(int i) override
    {
        return (i >= 0 && i < m_list->size()) ? const_cast<T *>(&m_list->at(i)) : nullptr;
    }

private:
    QList<T> *m_list;
};

template <typename T>
ZuFieldsObjectArrayProxyT<QList<QSharedPointer<T>>> ZuMakeArrayProxy(const QList<QSharedPointer<T>> &list)
{
    return ZuFieldsObjectArrayProxyT<QList<QSharedPointer<T>>>(const_cast<QList<QSharedPointer<T>> *>(&list));
}

template <typename T>
ZuFieldsObjectArrayProxyT<QList<T>> ZuMakeArrayProxy(const QList<T> &list)
{
    return ZuFieldsObjectArrayProxyT<QList<T>>(const_cast<QList<T> *>(&list));
}
