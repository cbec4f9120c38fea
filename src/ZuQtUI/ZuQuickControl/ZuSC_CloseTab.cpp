/*
 * Holds what one tab shows and forwards the user's actions on it to its bar. Each qml_ method
 * passes the tab itself, so the bar knows where the action began; the tab carries out none of them
 * on its own.
 */
#include "ZuSC_CloseTab.h"

#include "ZuSC_SetAndNotify.h"

#include "ZuSC_TabBar.h"

#include <QQmlEngine>

ZuSC_CloseTab::ZuSC_CloseTab(ZuSC_TabBar *bar)
    : m_bar(bar)
{
    // Keeps the QML engine from deleting a tab that C++ code still uses.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ZuSC_CloseTab::~ZuSC_CloseTab() = default;

void ZuSC_CloseTab::setTabName(const QString &name)
{
    ZuSC_SetAndNotify(this, m_tabName, name, &ZuSC_CloseTab::tabNameChanged);
}

void ZuSC_CloseTab::setIcon(const QString &host)
{
    ZuSC_SetAndNotify(this, m_tabIcon, host, &ZuSC_CloseTab::tabIconChanged);
}

void ZuSC_CloseTab::setShowClose(bool show)
{
    ZuSC_SetAndNotify(this, m_showClose, show, &ZuSC_CloseTab::showCloseChanged);
}

// Changes this tab's flag only; nothing here clears the flag of the tab that was current before.
void ZuSC_CloseTab::setCurrentTab(bool current)
{
    ZuSC_SetAndNotify(this, m_currentTab, current, &ZuSC_CloseTab::currentTabChanged);
}

void ZuSC_CloseTab::qml_Click()
{
    // The QPointer turns null when the bar is deleted, so a late click from QML ends here instead
    // of reaching a dead object.
    if (m_bar)
        m_bar->tabClicked(this);
}

void ZuSC_CloseTab::qml_DoubleClick()
{
    if (m_bar)
        m_bar->tabDoubleClicked(this);
}

void ZuSC_CloseTab::qml_ClickClose()
{
    if (m_bar)
        m_bar->tabCloseClicked(this);
}

// The tab passed is the one the menu action started from, not one of those to be closed.
void ZuSC_CloseTab::qml_ClickCloseOthers()
{
    if (m_bar)
        m_bar->tabCloseOthersClicked(this);
}

void ZuSC_CloseTab::qml_ClickCloseLeft()
{
    if (m_bar)
        m_bar->tabCloseLeftClicked(this);
}

void ZuSC_CloseTab::qml_ClickCloseRight()
{
    if (m_bar)
        m_bar->tabCloseRightClicked(this);
}

void ZuSC_CloseTab::qml_ClickFavorite()
{
    if (m_bar)
        m_bar->tabFavoriteClicked(this);
}

void ZuSC_CloseTab::qml_ClickCopy()
{
    if (m_bar)
        m_bar->tabCopyClicked(this);
}

void ZuSC_CloseTab::qml_ClickRefresh()
{
    if (m_bar)
        m_bar->tabRefreshClicked(this);
}
