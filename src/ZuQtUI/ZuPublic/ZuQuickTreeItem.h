#pragma once

#include "ZuQuickTreeModelInterface.h"
#include "ZuTreeItem.h"

#include <QList>
#include <QQmlEngine>
#include <QUuid>

// A tree node that a QML view shows through its model (ZuQuickTreeModelInterface): it adds an id
// made once at construction, the model, selection by id, and the click and expand entry points
// that QML calls. Items bound to a model belong to C++ (QML's collector never takes them); an
// item that QML makes by type name has no model and ignores clicks.
//
// moc cannot read templates: the QML invokables are declared by the final item classes
// (ZuQuickFileItem, ZuQuickFileCmdItem).
template <class T>
class ZuQuickTreeItem : public ZuTreeItem<T>
{
public:
    using Node = ZuTreeItem<T>;

    explicit ZuQuickTreeItem(ZuQuickTreeModelInterface *model)
        : m_model(model)
        , m_id(QUuid::createUuid())
    {
        QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    }
    // The form QML uses: the parent is ignored and there is no model.
    explicit ZuQuickTreeItem(QObject * = nullptr)
        : m_id(QUuid::createUuid())
    {
    }

    const QUuid &getID() const { return m_id; }
    ZuQuickTreeModelInterface *getModel() const { return m_model; }

    // Depth-first, pre-order search below this item (not this item); null when none.
    ZuQuickTreeItem *findItemByID(const QUuid &id)
    {
        for (Node *node : this->childItems()) {
            auto *child = static_cast<ZuQuickTreeItem *>(node);
            if (child->m_id == id)
                return child;
            if (ZuQuickTreeItem *found = child->findItemByID(id))
                return found;
        }
        return nullptr;
    }

    // True when a direct child is a folder.
    bool hasDirChildren() const
    {
        for (const Node *child : this->childItems()) {
            if (child->isDir())
                return true;
        }
        return false;
    }

    // Selects the item with that id and unselects every other item of the subtree; the
    // ancestors of the selected item are expanded. True when it is in the subtree (this item
    // included).
    bool SetSelected(const QUuid &id)
    {
        bool found = m_id == id;
        this->setSeled(found);
        for (Node *node : this->childItems()) {
            if (static_cast<ZuQuickTreeItem *>(node)->SetSelected(id)) {
                this->setExpand(true);
                found = true;
            }
        }
        return found;
    }
    // Selects exactly the items of the subtree whose ids are listed; expands nothing.
    void SetSelected(const QList<QUuid> &ids)
    {
        this->setSeled(ids.contains(m_id));
        for (Node *node : this->childItems())
            static_cast<ZuQuickTreeItem *>(node)->SetSelected(ids);
    }

    // A click on the row: contentY is the view's scroll position, modifiers Qt's key modifiers.
    void onItemClicked(double contentY, int modifiers)
    {
        if (m_model)
            m_model->SetCurClickedItem(m_id, contentY, modifiers);
    }
    // A click on the row's expand arrow: itemY is the row's bottom edge in content coordinates.
    void onExpandClicked(double itemY, double contentY, double height)
    {
        if (!m_model)
            return;
        this->setExpand(!this->isExpand());
        m_model->UpdateModelByItem(itemY, contentY, height);
    }

private:
    ZuQuickTreeModelInterface *const m_model = nullptr;
    const QUuid m_id;
};
