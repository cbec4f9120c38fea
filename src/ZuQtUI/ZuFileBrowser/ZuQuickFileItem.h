#pragma once

#include "ZuQuickTreeItem.h"
#include "ZuQuickTreeItem_File.h"

// A node of the file trees whose rows have the upload, go-back and delete buttons: the tree
// operations of ZuQuickTreeItem over ZuQuickTreeItem_File, offered to QML. Every node of such a
// tree is a ZuQuickFileItem. QML type "TreeItemFile" of "com.zutv" 1.0.
class ZUQTUI_EXPORT ZuQuickFileItem : public ZuQuickTreeItem<ZuQuickTreeItem_File>
{
    Q_OBJECT

public:
    using Base = ZuQuickTreeItem<ZuQuickTreeItem_File>;

    // The form QML uses: no model, clicks are ignored.
    explicit ZuQuickFileItem(QObject *parent = nullptr);
    explicit ZuQuickFileItem(ZuQuickTreeModelInterface *model);

    Q_INVOKABLE ZuQuickFileItem *getItemByIndex(int nIndex) { return cast(Base::getItemByIndex(nIndex)); }
    const ZuQuickFileItem *getItemByIndex(int nIndex) const { return cast(Base::getItemByIndex(nIndex)); }
    Q_INVOKABLE int getItemCount() const { return Base::getItemCount(); }
    Q_INVOKABLE void removeItem(int nIndex) { Base::removeItem(nIndex); }
    Q_INVOKABLE void clearAll() { Base::clearAll(); }
    Q_INVOKABLE QUuid getID() const { return Base::getID(); }
    Q_INVOKABLE ZuQuickFileItem *findItemByID(const QUuid &id) { return cast(Base::findItemByID(id)); }
    Q_INVOKABLE ZuQuickFileItem *findItemByData(qlonglong data) { return cast(Base::findItemByData(data)); }
    Q_INVOKABLE int getDeep() const { return Base::getDeep(); }
    Q_INVOKABLE ZuQuickFileItem *getParent() const { return cast(Base::getParent()); }
    Q_INVOKABLE bool isExpand() const { return Base::isExpand(); }
    Q_INVOKABLE void setExpand(bool bExpand) { Base::setExpand(bExpand); }
    Q_INVOKABLE void onItemClicked(double contentY, int modifiers) { Base::onItemClicked(contentY, modifiers); }
    Q_INVOKABLE void onExpandClicked(double itemY, double contentY, double height)
    {
        Base::onExpandClicked(itemY, contentY, height);
    }
    Q_INVOKABLE int getTreeListItemCount() const { return Base::getTreeListItemCount(); }
    // The visible row at the flat index below this item, counting from curIndex (0 for all).
    Q_INVOKABLE ZuQuickFileItem *getTreeListItemByIndex(int nIndex, int curIndex)
    {
        return cast(Base::getTreeListItemByIndex(nIndex, curIndex));
    }
    Q_INVOKABLE bool hasDirChildren() const { return Base::hasDirChildren(); }
    Q_INVOKABLE int getLeftScale() const { return Base::getLeftScale(); }
    Q_INVOKABLE bool isItemSelected() const { return Base::isItemSelected(); }
    Q_INVOKABLE void setSeled(bool bSeled) { Base::setSeled(bSeled); }

private:
    static ZuQuickFileItem *cast(Base::Node *node) { return static_cast<ZuQuickFileItem *>(node); }
    static const ZuQuickFileItem *cast(const Base::Node *node) { return static_cast<const ZuQuickFileItem *>(node); }
};
