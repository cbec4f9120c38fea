#pragma once

#include "zuqtui_global.h"

#include "ZuSC_OwnedList.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QUuid>

class ZuSC_WebDrawerSubItem;

// One drawer of a ZuSC_WebDrawerList: a titled group of site entries that it owns. QML reports
// a click on the group's delete mark with btnClicked.
class ZUQTUI_EXPORT ZuSC_WebDrawerItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString drawerTitle READ getDrawerTitle WRITE setDrawerTitle NOTIFY drawserTitleChanged)
    Q_PROPERTY(QIcon drawerIcon READ getDrawerIcon WRITE setDrawerIcon NOTIFY drawerIconChanged)
    Q_PROPERTY(bool userAdd READ isUserAdd NOTIFY userAddChanged)
    Q_PROPERTY(QList<QObject *> subWebList READ qml_GetSubWebItems NOTIFY subWebListChanged)
    Q_PROPERTY(int subWebCount READ qml_GetSubWebCount NOTIFY subWebListChanged)

public:
    ZuSC_WebDrawerItem();
    ~ZuSC_WebDrawerItem() override;

    QString getDrawerTitle() const { return m_drawerTitle; }
    void setDrawerTitle(const QString &title);
    QIcon getDrawerIcon() const { return m_drawerIcon; }
    void setDrawerIcon(const QIcon &icon);
    bool isUserAdd() const { return m_userAdd; }
    // Stored without a signal: QML sees it when it next reads the list.
    void setUserAdd(bool userAdd);
    QUuid getID() const { return m_id; }
    void setID(const QUuid &id);

    // Appends the entry; the drawer owns it from now on.
    void addSubWebItem(ZuSC_WebDrawerSubItem *item);
    // Takes the entry out when the drawer holds it (deleted once control returns to the event
    // loop); subWebListChanged() is emitted in any case.
    void removeSubDrawer(ZuSC_WebDrawerSubItem *item);
    int getSubWebCount() const { return m_subItems.count(); }
    ZuSC_WebDrawerSubItem *getSubWebItem(int index) const { return m_subItems.at(index); }

    QList<QObject *> qml_GetSubWebItems() const;
    Q_INVOKABLE int qml_GetSubWebCount() const { return m_subItems.count(); }
    Q_INVOKABLE void qml_BtnClicked();

signals:
    void drawserTitleChanged();
    void drawerIconChanged();
    void userAddChanged();
    void subWebListChanged();
    void btnClicked(ZuSC_WebDrawerItem *item);

private:
    ZuSC_OwnedList<ZuSC_WebDrawerSubItem> m_subItems;
    QString m_drawerTitle;
    QIcon m_drawerIcon;
    bool m_userAdd = false;
    QUuid m_id;
};
