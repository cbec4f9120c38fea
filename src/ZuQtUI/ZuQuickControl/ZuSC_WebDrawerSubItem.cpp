/*
 * Stores what a drawer shows for one site and turns clicks from QML into signals that carry the
 * entry. The text setters and setUserAdd() share one helper for storing and signalling, while the
 * icon needs a comparison of its own.
 */
#include "ZuSC_WebDrawerSubItem.h"

#include "ZuSC_SetAndNotify.h"

#include <QQmlEngine>

ZuSC_WebDrawerSubItem::ZuSC_WebDrawerSubItem()
{
    // Keeps the QML engine from garbage collecting an entry that C++ still owns.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ZuSC_WebDrawerSubItem::~ZuSC_WebDrawerSubItem() = default;

void ZuSC_WebDrawerSubItem::setWebTitle(const QString &title)
{
    ZuSC_SetAndNotify(this, m_webTitle, title, &ZuSC_WebDrawerSubItem::webTitleChanged);
}

void ZuSC_WebDrawerSubItem::setWebDescription(const QString &description)
{
    ZuSC_SetAndNotify(this, m_webDescription, description, &ZuSC_WebDrawerSubItem::webDescriptionChanged);
}

void ZuSC_WebDrawerSubItem::setWebUrl(const QString &url)
{
    ZuSC_SetAndNotify(this, m_webUrl, url, &ZuSC_WebDrawerSubItem::webUrlChanged);
}

void ZuSC_WebDrawerSubItem::setUserAdd(bool userAdd)
{
    ZuSC_SetAndNotify(this, m_userAdd, userAdd, &ZuSC_WebDrawerSubItem::userAddChanged);
}

void ZuSC_WebDrawerSubItem::setIcon(const QIcon &icon)
{
    // QIcon has no equality operator, so the cache keys are compared. Two icons built separately
    // from the same picture differ in key and still notify.
    if (icon.cacheKey() == m_icon.cacheKey())
        return;
    m_icon = icon;
    emit iconChanged();
}

void ZuSC_WebDrawerSubItem::setID(const QUuid &id)
{
    m_id = id;
}

void ZuSC_WebDrawerSubItem::qml_Clicked()
{
    emit clicked(this);
}

void ZuSC_WebDrawerSubItem::qml_BtnClicked()
{
    emit btnClicked(this);
}
