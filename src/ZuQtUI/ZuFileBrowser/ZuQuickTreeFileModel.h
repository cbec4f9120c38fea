#pragma once

#include "ZuQuickFileItem.h"
#include "ZuQuickTreeModel.h"

// The QML model of a file tree whose rows are ZuQuickFileItem (upload, go-back and delete
// buttons). The owner fills the root's subtree, calls UpdateModel(false) and gives the model to
// QML as a context property.
class ZUQTUI_EXPORT ZuQuickTreeFileModel : public ZuQuickTreeModel<ZuQuickFileItem>
{
    Q_OBJECT

public:
    using Base = ZuQuickTreeModel<ZuQuickFileItem>;

    // The parent is ignored: the model belongs to whoever made it.
    explicit ZuQuickTreeFileModel(QObject *parent = nullptr);

    Q_INVOKABLE ZuQuickFileItem *getRootItem() const { return Base::getRootItem(); }
    Q_INVOKABLE ZuQuickFileItem *findItemByID(const QUuid &id) const { return Base::findItemByID(id); }
    Q_INVOKABLE ZuQuickFileItem *findItemByData(qlonglong data) const { return Base::findItemByData(data); }
    Q_INVOKABLE ZuQuickFileItem *getTreeListItemByIndex(int nIndex) const { return Base::getTreeListItemByIndex(nIndex); }
    Q_INVOKABLE ZuQuickFileItem *getCurrentItem() const { return Base::getCurrentItem(); }
};
