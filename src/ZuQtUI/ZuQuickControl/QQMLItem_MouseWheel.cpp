/*
 * Ties a QML wheel item to the global manager: it registers when constructed, becomes current when
 * its state is written, and unregisters when destroyed.
 */
#include "QQMLItem_MouseWheel.h"

#include "QGlobalMouseWheelManager.h"

#include <QDebug>

QQMLItem_MouseWheel::QQMLItem_MouseWheel(QObject *parent)
    : QObject(parent)
    , m_id(QGlobalMouseWheelManager::instance()->Register(this))
{
}

QQMLItem_MouseWheel::~QQMLItem_MouseWheel()
{
    QGlobalMouseWheelManager::instance()->Unregister(m_id);
}

void QQMLItem_MouseWheel::SetActiveState(int state)
{
    m_activeState = state;
    QGlobalMouseWheelManager::instance()->SetCurrent(m_id);
}

void QQMLItem_MouseWheel::SetWheelSpeed(int speed)
{
    if (speed == 0) {
        qWarning() << "ItemMouseWheel: a wheel speed of 0 is refused";
        return;
    }
    m_wheelSpeed = speed;
}

void QQMLItem_MouseWheel::Wheel(int delta)
{
    // Truncates toward zero: delta 120 at speed 50 gives 2, at speed 200 gives 0. SetWheelSpeed
    // keeps the divisor nonzero.
    m_step = delta / m_wheelSpeed;
    emit StepChanged();
}
