#pragma once

#include <QList>
#include <QObject>

// The ordered, owned list of sub-objects (tabs, rows, drawers, steps, ...) that a control shows
// to QML. Items taken out of the list leave it at once but are deleted through the event loop:
// the removal is often the answer to the item's own QML call, which must be able to return
// into a live object. The items still held when the list goes are deleted at once.
template <class T>
class ZuSC_OwnedList
{
    Q_DISABLE_COPY(ZuSC_OwnedList)

public:
    ZuSC_OwnedList() = default;
    ~ZuSC_OwnedList() { qDeleteAll(m_items); }

    // Inserts at index; an index at or past the end appends, a negative one prepends.
    T *insert(int index, T *item)
    {
        m_items.insert(qBound(0, index, m_items.size()), item);
        return item;
    }
    T *append(T *item)
    {
        m_items.append(item);
        return item;
    }

    // Takes the item out and schedules its deletion; false when it is not in the list.
    bool release(T *item) { return releaseAt(m_items.indexOf(item)); }
    bool releaseAt(int index)
    {
        if (index < 0 || index >= m_items.size())
            return false;
        m_items.takeAt(index)->deleteLater();
        return true;
    }
    // Takes every item out, from the last to the first, and schedules their deletion.
    void releaseAll()
    {
        while (!m_items.isEmpty())
            m_items.takeLast()->deleteLater();
    }

    // The item at index; null outside the list.
    T *at(int index) const { return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr; }
    int indexOf(const T *item) const { return m_items.indexOf(const_cast<T *>(item)); }
    int count() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<T *> &items() const { return m_items; }

    QList<QObject *> objects() const
    {
        QList<QObject *> result;
        result.reserve(m_items.size());
        for (T *item : m_items)
            result.append(item);
        return result;
    }

private:
    QList<T *> m_items;
};
