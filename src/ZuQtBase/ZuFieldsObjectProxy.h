#pragma once

#include "zuqtbase_global.h"
#include "ZuException.h"

#include <QDomElement>
#include <QSharedPointer>

#include <functional>
#include <utility>

class ZuFieldsObject;

// Lets the framework reach one sub-record of a record without knowing its class.
class ZUQTBASE_EXPORT ZuFieldsObjectProxy
{
public:
    virtual ~ZuFieldsObjectProxy();
    // Attaches the record held by the created proxy to the member.
    virtual void Set(ZuFieldsObjectProxy &created) = 0;
    // The member's record, or null.
    virtual ZuFieldsObject *Get() = 0;
};

using ZuFieldsObjectProxyPtr = QSharedPointer<ZuFieldsObjectProxy>;
// Given the element being read, returns a proxy over the record to fill, or null to skip it.
using ZuFieldsObjectCreator = std::function<ZuFieldsObjectProxyPtr(const QDomElement &)>;

// Proxy of a sub-record held by value: the record is filled in place, so Set has nothing to do.
template <typename T>
class ZuFieldsObjectProxyT : public ZuFieldsObjectProxy
{
public:
    explicit ZuFieldsObjectProxyT(T *member)
        : m_member(member)
    {
    }
    void Set(ZuFieldsObjectProxy &) override {}
    ZuFieldsObject *Get() override { return m_member; }

private:
    T *m_member;
};

// Proxy of a record held by pointer (a pointer member, or an item of a list). The creator of a
// pointer member must hand out a proxy over the member's own record, never a new one.
template <typename T>
class ZuFieldsObjectProxyT<T *> : public ZuFieldsObjectProxy
{
public:
    explicit ZuFieldsObjectProxyT(T *record)
        : m_record(record)
    {
    }

    void Set(ZuFieldsObjectProxy &created) override
    {
        if (dynamic_cast<T *>(created.Get()) != m_record)
            throw ZuException(QStringLiteral("LoopObjects 的 Creator应该直接返回变量本身"));
    }

    ZuFieldsObject *Get() override { return m_record; }

private:
    T *m_record;
};

// Proxy of a new record that no list holds yet. It shares the record, so a record that is never
// appended (skipped, or a failure while it is filled) is freed with the proxy, and a list of
// shared pointers shares it on Append instead of taking a raw pointer.
class ZuFieldsObjectOwnerProxy : public ZuFieldsObjectProxy
{
public:
    explicit ZuFieldsObjectOwnerProxy(QSharedPointer<ZuFieldsObject> record)
        : m_record(std::move(record))
    {
    }

    void Set(ZuFieldsObjectProxy &created) override
    {
        if (created.Get() != m_record.data())
            throw ZuException(QStringLiteral("LoopObjects 的 Creator应该直接返回变量本身"));
    }

    ZuFieldsObject *Get() override { return m_record.data(); }
    const QSharedPointer<ZuFieldsObject> &Shared() const { return m_record; }

private:
    QSharedPointer<ZuFieldsObject> m_record;
};

// A proxy owning record (null gives a null proxy, which the readers skip).
template <typename T>
ZuFieldsObjectProxyPtr ZuMakeOwnerProxy(const QSharedPointer<T> &record)
{
    if (!record)
        return ZuFieldsObjectProxyPtr();
    return ZuFieldsObjectProxyPtr(new ZuFieldsObjectOwnerProxy(record.template staticCast<ZuFieldsObject>()));
}

// A creator handing out a proxy over a sub-record held by value.
template <typename T>
ZuFieldsObjectCreator ZuValueMemberCreator(T *member)
{
    return [member](const QDomElement &) -> ZuFieldsObjectProxyPtr {
        return ZuFieldsObjectProxyPtr(new ZuFieldsObjectProxyT<T>(member));
    };
}

// A creator handing out a proxy over the record a pointer member holds (null skips the element).
template <typename T>
ZuFieldsObjectCreator ZuPointerMemberCreator(T *record)
{
    return [record](const QDomElement &) -> ZuFieldsObjectProxyPtr {
        return ZuFieldsObjectProxyPtr(new ZuFieldsObjectProxyT<T *>(record));
    };
}

// A creator making a new T for each list item read; the list takes it over on Append.
template <typename T>
ZuFieldsObjectCreator ZuNewItemCreator()
{
    return [](const QDomElement &) -> ZuFieldsObjectProxyPtr {
        return ZuFieldsObjectProxyPtr(new ZuFieldsObjectProxyT<T *>(new T));
    };
}

// A creator making a new T for each list item read, owned by its proxy until a list of shared
// pointers shares it or a list of values copies it.
template <typename T>
ZuFieldsObjectCreator ZuNewOwnedItemCreator()
{
    return [](const QDomElement &) -> ZuFieldsObjectProxyPtr {
        return ZuMakeOwnerProxy(QSharedPointer<T>(new T));
    };
}
