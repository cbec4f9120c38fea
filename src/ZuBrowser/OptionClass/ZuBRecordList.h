#pragma once

#include "ZuFieldsObjectArrayProxy.h"

#include <QList>

// An owned list of records: the list deletes its items when an item is removed or the list is
// cleared or destroyed. Indexes out of range are answered with null or ignored.
template <typename T>
class ZuBRecordList
{
public:
    ZuBRecordList() = default;
    ZuBRecordList(const ZuBRecordList &) = delete;
    ZuBRecordList &operator=(const ZuBRecordList &) = delete;
    ~ZuBRecordList() { clear(); }

    int count() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    T *at(int index) const { return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr; }
    int indexOf(const T *item) const { return m_items.indexOf(const_cast<T *>(item)); }

    // Takes ownership; a null item is not added. Returns item.
    T *append(T *item)
    {
        if (item)
            m_items.append(item);
        return item;
    }

    // Deletes and removes the item at index.
    void removeAt(int index)
    {
        if (index >= 0 && index < m_items.size())
            delete m_items.takeAt(index);
    }

    // Removes the item at index and hands it to the caller.
    T *takeAt(int index)
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }

    void clear()
    {
        QList<T *> items;
        items.swap(m_items);
        qDeleteAll(items);
    }

    const QList<T *> &items() const { return m_items; }

    // The list as the fields-object framework reads and fills it.
    ZuFieldsObjectArrayProxyT<QList<T *>> proxy() const { return ZuMakeArrayProxy(m_items); }

private:
    QList<T *> m_items;
};
