#pragma once

#include "ZuQuickTreeModelInterface.h"

// The model of one tree of item class T (a ZuQuickTreeItem): it owns the root, which is never
// shown as a row, and answers the tree-dependent operations of the interface. The whole tree
// dies with the model.
//
// moc cannot read templates: the QML invokables are declared by the final model classes
// (ZuQuickTreeFileModel, ZuQuickTreeFileCmdModel).
template <class T>
class ZuQuickTreeModel : public ZuQuickTreeModelInterface
{
public:
    ZuQuickTreeModel()
        : m_root(new T(this))
    {
    }
    ~ZuQuickTreeModel() override { delete m_root; }

    ZuQuickTreeModel(const ZuQuickTreeModel &) = delete;
    ZuQuickTreeModel &operator=(const ZuQuickTreeModel &) = delete;

    void SetSelectItem(const QUuid &id) override { m_root->SetSelected(id); }
    void SetSelectItems(const QList<QUuid> &ids) override { m_root->SetSelected(ids); }

    QList<QUuid> GetIntervalItemID(const QUuid &a, const QUuid &b) override
    {
        const QList<QUuid> rows = GetAllItemID();
        int first = rows.indexOf(a);
        int last = rows.indexOf(b);
        if (first < 0 && last < 0)
            return {};
        if (first < 0)
            first = last;
        else if (last < 0)
            last = first;
        if (first > last)
            std::swap(first, last);
        return rows.mid(first, last - first + 1);
    }

    QList<QUuid> GetAllItemID() override
    {
        QList<QUuid> ids;
        m_root->forEachTreeListItem([&ids](auto *row) { ids.append(static_cast<T *>(row)->getID()); });
        return ids;
    }

    int getTreeListItemCount() const override { return m_root->getTreeListItemCount(); }

    T *getRootItem() const { return m_root; }
    T *findItemByID(const QUuid &id) const { return static_cast<T *>(m_root->findItemByID(id)); }
    T *findItemByData(long data) const { return static_cast<T *>(m_root->findItemByData(data)); }
    // The visible row at the flat index; null past the end.
    T *getTreeListItemByIndex(int n) const
    {
        int counter = 0;
        return static_cast<T *>(m_root->getTreeListItemByIndex(n, counter));
    }
    // The item of the current id; null when there is none or it has left the tree.
    T *getCurrentItem() const
    {
        const QUuid &id = getCurSelItemID();
        return id.isNull() ? nullptr : findItemByID(id);
    }

private:
    T *const m_root;
};
