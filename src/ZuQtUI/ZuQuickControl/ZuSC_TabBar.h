#pragma once

#include "ZuASC_Object.h"
#include "ZuSC_OwnedList.h"

class ZuSC_CloseTab;

// The strip of page tabs (kind "zusc_tabbar"). It owns its tabs; QML shows them through
// `tabList` and reports mouse actions through each tab, which the bar signals with the tab's
// index at that moment.
class ZUQTUI_EXPORT ZuSC_TabBar : public ZuASC_Object
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> tabList READ getTabList NOTIFY tabListChanged)

public:
    ZuSC_TabBar();
    explicit ZuSC_TabBar(int key);
    ~ZuSC_TabBar() override;

    QString getControlKind() const override;
    ZuASC_Object *createNew(int key) const override;

    // A new tab named `name` at index (past the end appends, negative prepends).
    ZuSC_CloseTab *insertTab(int index, const QString &name);
    // Takes the tab at index out (it is deleted once control returns to the event loop);
    // tabListChanged() is emitted in any case.
    void removeTab(int index);
    // Makes the tab at index the only current one; an index out of range leaves none current.
    void setCurrentTab(int index);
    int getCurrentTab() const;
    // The tab at index; null outside the list.
    ZuSC_CloseTab *getTab(int index) const;
    int getTabCount() const;
    QList<QObject *> getTabList() const;
    int findTabIndex(const ZuSC_CloseTab *tab) const;

signals:
    void clicked(int index);
    void doubleClicked(int index);
    void closeClicked(int index);
    void closeLeftClicked(int index);
    void closeRightClicked(int index);
    void favoriteBtnClicked(int index);
    void copyClicked(ZuSC_CloseTab *tab);
    void refreshClicked();
    void tabListChanged();

protected:
    // The same dispatch as the tab's QML methods, for code that holds a tab.
    void tabClicked(ZuSC_CloseTab *tab);
    void tabDoubleClicked(ZuSC_CloseTab *tab);
    void tabCloseClicked(ZuSC_CloseTab *tab);
    void tabCloseOthersClicked(ZuSC_CloseTab *tab);
    void tabCloseLeftClicked(ZuSC_CloseTab *tab);
    void tabCloseRightClicked(ZuSC_CloseTab *tab);
    void tabFavoriteClicked(ZuSC_CloseTab *tab);
    void tabCopyClicked(ZuSC_CloseTab *tab);
    void tabRefreshClicked(ZuSC_CloseTab *tab);

private:
    friend class ZuSC_CloseTab;

    void emitWithIndex(ZuSC_CloseTab *tab, void (ZuSC_TabBar::*signal)(int));

    ZuSC_OwnedList<ZuSC_CloseTab> m_tabs;
};
