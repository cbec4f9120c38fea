#pragma once

#include "zuqtui_global.h"

#include <QMap>
#include <QUuid>

class QQMLItem_MouseWheel;

// The process-wide table of the QML wheel items. Only the item last activated receives the
// wheel steps of the views.
class ZUQTUI_EXPORT QGlobalMouseWheelManager
{
public:
    static QGlobalMouseWheelManager *instance();

    // A fresh id under which the item is known until it unregisters.
    QUuid Register(QQMLItem_MouseWheel *item);
    void Unregister(const QUuid &id);
    void SetCurrent(const QUuid &id);
    // The item last activated; null when none, or when it has gone since.
    QQMLItem_MouseWheel *GetCurrentItem() const;

private:
    QGlobalMouseWheelManager() = default;

    QMap<QUuid, QQMLItem_MouseWheel *> m_items;
    QUuid m_current;
};
