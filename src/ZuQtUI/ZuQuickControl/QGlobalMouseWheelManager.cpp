/*
 * Hands out a fresh id per wheel item and remembers one id as current. The current item is looked
 * up by id on each request, so an unregistered item yields null.
 */
#include "QGlobalMouseWheelManager.h"

QGlobalMouseWheelManager *QGlobalMouseWheelManager::instance()
{
    static QGlobalMouseWheelManager manager;
    return &manager;
}

QUuid QGlobalMouseWheelManager::Register(QQMLItem_MouseWheel *item)
{
    const QUuid id = QUuid::createUuid();
    m_items.insert(id, item);
    return id;
}

void QGlobalMouseWheelManager::Unregister(const QUuid &id)
{
    m_items.remove(id);
}

void QGlobalMouseWheelManager::SetCurrent(const QUuid &id)
{
    m_current = id;
}

QQMLItem_MouseWheel *QGlobalMouseWheelManager::GetCurrentItem() const
{
    return m_items.value(m_current, nullptr);
}
