#pragma once

#include "ZuASC_Object.h"
#include "ZuSC_OwnedList.h"

#include <QUuid>

class ZuSC_WebDrawerItem;
class ZuSC_WebDrawerSubItem;

// The column of site drawers (kind "zusc_webdrawerlist"). Drawers and entries taken out of it
// are deleted once control returns to the event loop, since the program removes them in answer
// to their own delete marks.
class ZUQTUI_EXPORT ZuSC_WebDrawerList : public ZuASC_Object
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> webDrawerList READ qml_GetDrawerItems NOTIFY drawerListChanged)

public:
    ZuSC_WebDrawerList();
    explicit ZuSC_WebDrawerList(int key);
    ~ZuSC_WebDrawerList() override;

    QString getControlKind() const override;
    ZuASC_Object *createNew(int key) const override;

    // A new drawer at index (past the end appends, negative prepends).
    ZuSC_WebDrawerItem *insertDrawer(int index, const QString &title, bool userAdd, const QUuid &id);
    // Takes the drawer out with its entries; drawerListChanged() is emitted in any case.
    void removeDrawer(ZuSC_WebDrawerItem *drawer);
    // Asks every drawer to take the entry out.
    void removeSubDrawer(ZuSC_WebDrawerSubItem *item);
    void clear();
    // The drawer at index; null outside the list.
    ZuSC_WebDrawerItem *getDrawer(int index) const;
    int getDrawerCount() const;

    QList<QObject *> qml_GetDrawerItems() const;

signals:
    void drawerListChanged();

private:
    ZuSC_OwnedList<ZuSC_WebDrawerItem> m_drawers;
};
