#pragma once

#include "ZuQuickFileCmdItem.h"
#include "ZuQuickTreeModel.h"

// The QML model of a file tree whose rows are ZuQuickFileCmdItem (rows with their own command
// buttons). The owner fills the root's subtree, calls UpdateModel(false) and gives the model to
// QML as a context property.
class ZUQTUI_EXPORT ZuQuickTreeFileCmdModel : public ZuQuickTreeModel<ZuQuickFileCmdItem>
{
    Q_OBJECT

public:
    using Base = ZuQuickTreeModel<ZuQuickFileCmdItem>;

    // The parent is ignored: the model belongs to whoever made it.
    explicit ZuQuickTreeFileCmdModel(QObject *parent = nullptr);

    Q_INVOKABLE ZuQuickFileCmdItem *getRootItem() const { return Base::getRootItem(); }
    Q_INVOKABLE ZuQuickFileCmdItem *findItemByID(const QUuid &id) const { return Base::findItemByID(id); }
    Q_INVOKABLE ZuQuickFileCmdItem *findItemByData(qlonglong data) const { return Base::findItemByData(data); }
    Q_INVOKABLE ZuQuickFileCmdItem *getTreeListItemByIndex(int nIndex) const { return Base::getTreeListItemByIndex(nIndex); }
    Q_INVOKABLE ZuQuickFileCmdItem *getCurrentItem() const { return Base::getCurrentItem(); }
};
