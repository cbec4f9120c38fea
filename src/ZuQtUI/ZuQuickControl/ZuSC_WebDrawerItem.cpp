/*
 * Describes one drawer and owns its sub-items. Title, icon and sub-item list each have a change
 * signal for QML, while the user-add flag and the id are stored silently.
 */
#include "ZuSC_WebDrawerItem.h"

#include "ZuSC_SetAndNotify.h"

#include "ZuSC_WebDrawerSubItem.h"

#include <QQmlEngine>

ZuSC_WebDrawerItem::ZuSC_WebDrawerItem()
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ZuSC_WebDrawerItem::~ZuSC_WebDrawerItem() = default;

void ZuSC_WebDrawerItem::setDrawerTitle(const QString &title)
{
    ZuSC_SetAndNotify(this, m_drawerTitle, title, &ZuSC_WebDrawerItem::drawserTitleChanged);
}

void ZuSC_WebDrawerItem::setDrawerIcon(const QIcon &icon)
{
    // QIcon has no equality operator, so cache keys are compared: copies of one icon share a key,
    // but two icons built separately from the same picture differ and raise the signal.
    if (icon.cacheKey() == m_drawerIcon.cacheKey())
        return;
    m_drawerIcon = icon;
    emit drawerIconChanged();
}

void ZuSC_WebDrawerItem::setUserAdd(bool userAdd)
{
    m_userAdd = userAdd;
}

void ZuSC_WebDrawerItem::setID(const QUuid &id)
{
    m_id = id;
}

void ZuSC_WebDrawerItem::addSubWebItem(ZuSC_WebDrawerSubItem *item)
{
    // Takes ownership. An item must be added once and to one drawer only, or it would be deleted
    // twice.
    m_subItems.append(item);
    emit subWebListChanged();
}

void ZuSC_WebDrawerItem::removeSubDrawer(ZuSC_WebDrawerSubItem *item)
{
    // An item that is not in this drawer is left alone, yet the signal is still emitted.
    m_subItems.release(item);
    emit subWebListChanged();
}

QList<QObject *> ZuSC_WebDrawerItem::qml_GetSubWebItems() const
{
    return m_subItems.objects();
}

void ZuSC_WebDrawerItem::qml_BtnClicked()
{
    emit btnClicked(this);
}
