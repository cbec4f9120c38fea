/*
 * Keeps the ordered tabs and turns actions on a tab into signals of the bar. Each tab is created
 * with a pointer to its bar and reports to it; the index is looked up at that moment, because
 * insertions and removals shift it. The bar itself closes nothing: the program answers a close
 * signal with removeTab().
 */
#include "ZuSC_TabBar.h"

#include "ZuSC_CloseTab.h"

ZuSC_TabBar::ZuSC_TabBar()
    : ZuSC_TabBar(-1)
{
}

ZuSC_TabBar::ZuSC_TabBar(int key)
    : ZuASC_Object(key)
{
}

// Defined here because deleting the remaining tabs needs the complete ZuSC_CloseTab, which the
// header only declares.
ZuSC_TabBar::~ZuSC_TabBar() = default;

QString ZuSC_TabBar::getControlKind() const
{
    return QStringLiteral("zusc_tabbar");
}

ZuASC_Object *ZuSC_TabBar::createNew(int key) const
{
    return new ZuSC_TabBar(key);
}

ZuSC_CloseTab *ZuSC_TabBar::insertTab(int index, const QString &name)
{
    auto *tab = m_tabs.insert(index, new ZuSC_CloseTab(this));
    // Named before the list signal, so QML finds the title in place when it reads the new list.
    tab->setTabName(name);
    emit tabListChanged();
    return tab;
}

void ZuSC_TabBar::removeTab(int index)
{
    // Removing the current tab selects no successor: getCurrentTab() then returns -1 until
    // setCurrentTab() is called.
    m_tabs.releaseAt(index);
    emit tabListChanged();
}

void ZuSC_TabBar::setCurrentTab(int index)
{
    for (int i = 0; i < m_tabs.count(); ++i)
        m_tabs.at(i)->setCurrentTab(i == index);
}

int ZuSC_TabBar::getCurrentTab() const
{
    for (int i = 0; i < m_tabs.count(); ++i) {
        if (m_tabs.at(i)->isCurrentTab())
            return i;
    }
    return -1;
}

ZuSC_CloseTab *ZuSC_TabBar::getTab(int index) const
{
    return m_tabs.at(index);
}

int ZuSC_TabBar::getTabCount() const
{
    return m_tabs.count();
}

QList<QObject *> ZuSC_TabBar::getTabList() const
{
    return m_tabs.objects();
}

int ZuSC_TabBar::findTabIndex(const ZuSC_CloseTab *tab) const
{
    return m_tabs.indexOf(tab);
}

void ZuSC_TabBar::emitWithIndex(ZuSC_CloseTab *tab, void (ZuSC_TabBar::*signal)(int))
{
    // A tab already taken out may still report an action before the event loop deletes it; its
    // index is -1 and nothing is signalled.
    const int index = findTabIndex(tab);
    if (index >= 0)
        emit (this->*signal)(index);
}

void ZuSC_TabBar::tabClicked(ZuSC_CloseTab *tab)
{
    emitWithIndex(tab, &ZuSC_TabBar::clicked);
}

void ZuSC_TabBar::tabDoubleClicked(ZuSC_CloseTab *tab)
{
    emitWithIndex(tab, &ZuSC_TabBar::doubleClicked);
}

void ZuSC_TabBar::tabCloseClicked(ZuSC_CloseTab *tab)
{
    emitWithIndex(tab, &ZuSC_TabBar::closeClicked);
}

void ZuSC_TabBar::tabCloseOthersClicked(ZuSC_CloseTab *tab)
{
    // Right side first, so that the index still holds for the left side.
    emitWithIndex(tab, &ZuSC_TabBar::closeRightClicked);
    // With tabs A B C D and the action on B, both signals carry 1: closing C and D leaves B in
    // place, and closing A follows. The index is looked up again for this second signal.
    emitWithIndex(tab, &ZuSC_TabBar::closeLeftClicked);
}

void ZuSC_TabBar::tabCloseLeftClicked(ZuSC_CloseTab *tab)
{
    emitWithIndex(tab, &ZuSC_TabBar::closeLeftClicked);
}

void ZuSC_TabBar::tabCloseRightClicked(ZuSC_CloseTab *tab)
{
    emitWithIndex(tab, &ZuSC_TabBar::closeRightClicked);
}

void ZuSC_TabBar::tabFavoriteClicked(ZuSC_CloseTab *tab)
{
    emitWithIndex(tab, &ZuSC_TabBar::favoriteBtnClicked);
}

void ZuSC_TabBar::tabCopyClicked(ZuSC_CloseTab *tab)
{
    // Passes the tab itself, so unlike the index signals it is not checked against the list.
    emit copyClicked(tab);
}

void ZuSC_TabBar::tabRefreshClicked(ZuSC_CloseTab *)
{
    emit refreshClicked();
}
