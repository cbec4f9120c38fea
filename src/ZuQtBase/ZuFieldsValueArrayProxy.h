#pragma once

#include "ZuFieldsObject.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

// A record of one named value: the item form of a list of plain values (texts, identifiers,
// numbers). In XML each item is one element with a single attribute named after the field.
template <typename V>
class ZuFieldsValueRecordT : public ZuFieldsObject
{
public:
    explicit ZuFieldsValueRecordT(const QString &fieldName, const V &value = V())
        : m_fieldName(fieldName)
        , m_value(value)
    {
    }

    void LoopFields(FieldsLooper &looper) const override { looper.Visit(m_fieldName, m_value); }

    const V &Value() const { return m_value; }

private:
    QString m_fieldName;
    V m_value;
};

// Proxy of a QList<V> member holding plain values (V has ZuFieldTraits). Each item is read and
// written as a ZuFieldsValueRecordT with one field named fieldName. The records At hands out are
// copies that live as long as the proxy; writing to them does not change the list.
template <typename V>
class ZuFieldsValueArrayProxyT : public ZuFieldsObjectArrayProxy
{
public:
    using Record = ZuFieldsValueRecordT<V>;

    ZuFieldsValueArrayProxyT(QList<V> *list, const QString &fieldName)
        : m_list(list)
        , m_fieldName(fieldName)
    {
    }

    void Append(ZuFieldsObjectProxy &item) override
    {
        if (const auto *record = dynamic_cast<const Record *>(item.Get()))
            m_list->append(record->Value());
    }

    int Count() override { return m_list->size(); }

    ZuFieldsObject *At(int i) override
    {
        if (i < 0 || i >= m_list->size())
            return nullptr;
        m_views.append(QSharedPointer<Record>(new Record(m_fieldName, m_list->at(i))));
        return m_views.last().data();
    }

    // The creator of the list's items: a new record per element read, owned by its proxy.
    ZuFieldsObjectCreator Creator() const
    {
        const QString fieldName = m_fieldName;
        return [fieldName](const QDomElement &) -> ZuFieldsObjectProxyPtr {
            return ZuMakeOwnerProxy(QSharedPointer<Record>(new Record(fieldName)));
        };
    }

private:
    QList<V> *m_list;
    QString m_fieldName;
    QList<QSharedPointer<Record>> m_views;
};

template <typename V>
ZuFieldsValueArrayProxyT<V> ZuMakeValueArrayProxy(const QList<V> &list, const QString &fieldName)
{
    return ZuFieldsValueArrayProxyT<V>(const_cast<QList<V> *>(&list), fieldName);
}
