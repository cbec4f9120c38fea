#pragma once

#include <QDebug>
#include <QList>
#include <QObject>

#include <type_traits>

// A node of an ownership tree over the row data class T: a parent, an ordered list of owned
// children, a selected and an expanded flag, and what a view that shows the tree as a flat list
// needs. The root itself is never a row; a child is always a row, and the children of a child
// are rows only while that child is expanded.
//
// Children removed by removeItem or clearAll are taken out of the tree at once; when T is a
// QObject they are deleted through the event loop, because the removal is often the answer to a
// QML call of the row itself. Children still in the tree die with their parent.
//
// T provides isDir() and getItemData() for the searches, and getCountNum(), getFileCountNum()
// and a protected _SetCountNum(int) for Recount where Recount is used. T is deleted through
// ZuTreeItem<T>*; a T with virtual functions has a virtual destructor.
template <class T>
class ZuTreeItem : public T
{
public:
    template <class... Args>
    explicit ZuTreeItem(Args &&...args)
        : T(std::forward<Args>(args)...)
    {
    }
    ~ZuTreeItem() { qDeleteAll(m_children); }

    ZuTreeItem(const ZuTreeItem &) = delete;
    ZuTreeItem &operator=(const ZuTreeItem &) = delete;

    // Appends the item and takes it over; returns it.
    ZuTreeItem *AddChild(ZuTreeItem *item)
    {
        item->_SetParent(this);
        m_children.append(item);
        return item;
    }
    // Takes the direct child at index out of the tree and hands it to the caller (to be added
    // elsewhere, for a move); null outside 0 to count-1.
    ZuTreeItem *takeItem(int index)
    {
        if (!isIndex(index))
            return nullptr;
        ZuTreeItem *item = m_children.takeAt(index);
        item->_SetParent(nullptr);
        return item;
    }

    int getItemCount() const { return m_children.size(); }
    // The direct child at index; outside 0 to count-1 "Wild pointer" is logged and null returned.
    ZuTreeItem *getItemByIndex(int index) { return isIndex(index) ? m_children.at(index) : nullptr; }
    const ZuTreeItem *getItemByIndex(int index) const { return isIndex(index) ? m_children.at(index) : nullptr; }
    // Removes and deletes the child at index; outside 0 to count-1 "Wild pointer" is logged.
    void removeItem(int index)
    {
        if (isIndex(index))
            dispose(takeItem(index));
    }
    void clearAll()
    {
        while (!m_children.isEmpty())
            dispose(takeItem(m_children.size() - 1));
    }
    // The position of item among the direct children; -1 when it is not one.
    int getChildItemIndex(const ZuTreeItem *item) const { return m_children.indexOf(const_cast<ZuTreeItem *>(item)); }

    // Depth-first, pre-order search below this item (not this item) for the first item whose
    // getItemData() equals data; null when none.
    ZuTreeItem *findItemByData(long data)
    {
        for (ZuTreeItem *child : qAsConst(m_children)) {
            if (child->getItemData() == data)
                return child;
            if (ZuTreeItem *found = child->findItemByData(data))
                return found;
        }
        return nullptr;
    }

    // The number of ancestors: 0 for a root.
    int getDeep() const
    {
        int deep = 0;
        for (const ZuTreeItem *item = m_parent; item; item = item->m_parent)
            ++deep;
        return deep;
    }
    int getLeftScale() const { return getDeep(); }
    ZuTreeItem *getParent() const { return m_parent; }

    bool isExpand() const { return m_expanded; }
    void setExpand(bool expand) { m_expanded = expand; }
    bool isItemSelected() const { return m_selected; }
    void setSeled(bool selected) { m_selected = selected; }

    // The number of visible rows below this item.
    int getTreeListItemCount() const
    {
        int count = 0;
        for (const ZuTreeItem *child : m_children) {
            ++count;
            if (child->m_expanded)
                count += child->getTreeListItemCount();
        }
        return count;
    }
    // The visible row at the flat index: the index-th item of a pre-order walk below this item
    // that does not enter collapsed items. The caller starts counter at 0. Null past the end.
    ZuTreeItem *getTreeListItemByIndex(int index, int &counter)
    {
        for (ZuTreeItem *child : qAsConst(m_children)) {
            if (counter == index)
                return child;
            ++counter;
            if (child->m_expanded) {
                if (ZuTreeItem *found = child->getTreeListItemByIndex(index, counter))
                    return found;
            }
        }
        return nullptr;
    }

    // Calls f(item) for every visible row below this item, in row order.
    template <class F>
    void forEachTreeListItem(F &&f)
    {
        for (ZuTreeItem *child : qAsConst(m_children)) {
            f(child);
            if (child->m_expanded)
                child->forEachTreeListItem(f);
        }
    }

    // Recomputes the shown counts bottom-up: each item shows its own count plus the shown
    // counts of its children.
    void Recount()
    {
        int sum = 0;
        for (ZuTreeItem *child : qAsConst(m_children)) {
            child->Recount();
            sum += child->getCountNum();
        }
        this->_SetCountNum(sum + this->getFileCountNum());
    }

protected:
    void _SetParent(ZuTreeItem *parent) { m_parent = parent; }
    const QList<ZuTreeItem *> &childItems() const { return m_children; }

private:
    bool isIndex(int index) const
    {
        if (index >= 0 && index < m_children.size())
            return true;
        qDebug() << "Wild pointer";
        return false;
    }
    static void dispose(ZuTreeItem *item)
    {
        if constexpr (std::is_base_of_v<QObject, T>)
            item->deleteLater();
        else
            delete item;
    }

    bool m_selected = false;
    QList<ZuTreeItem *> m_children;
    bool m_expanded = false;
    ZuTreeItem *m_parent = nullptr;
};
