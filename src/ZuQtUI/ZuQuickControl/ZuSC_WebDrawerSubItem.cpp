#include "ZuSC_WebDrawerSubItem.h"

#include <QQmlEngine>

ZuSC_WebDrawerSubItem::ZuSC_WebDrawerSubItem()
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ZuSC_WebDrawerSubItem::~ZuSC_WebDrawerSubItem() = default;

void ZuSC_WebDrawerSubItem::setWebTitle(const QString &title)
{
    if (title == m_webTitle)
        return;
    m_webTitle = title;
    emit webTitleChanged();
}

void ZuSC_WebDrawerSubItem::setWebDescription(const QString &description)
{
    if (description == m_webDescription)
        return;
    m_webDescription = description;
    emit webDescriptionChanged();
}

void ZuSC_WebDrawerSubItem::setWebUrl(const QString &url)
{
    if (url == m_webUrl)
        return;
    m_webUrl = url;
    emit webUrlChanged();
}

void ZuSC_WebDrawerSubItem::setUserAdd(bool userAdd)
{
    if (userAdd == m_userAdd)
        return;
    m_userAdd = userAdd;
    emit userAddChanged();
}

void ZuSC_WebDrawerSubItem::setIcon(const QIcon &icon)
{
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
