#pragma once

#include "zuqtui_global.h"

#include <QObject>
#include <QUuid>

// The QML type ItemMouseWheel: receives the mouse-wheel turns of the view it lives in while it
// is the active wheel item. Writing activeState (any value) makes it the active one; a turn then
// sets step to the wheel delta divided by wheelSpeed (120 per notch) and emits StepChanged.
class ZUQTUI_EXPORT QQMLItem_MouseWheel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int activeState READ GetActiveState WRITE SetActiveState)
    Q_PROPERTY(int step READ GetStep NOTIFY StepChanged)
    Q_PROPERTY(int wheelSpeed READ GetWheelSpeed WRITE SetWheelSpeed)

public:
    explicit QQMLItem_MouseWheel(QObject *parent = nullptr);
    ~QQMLItem_MouseWheel() override;

    int GetActiveState() const { return m_activeState; }
    void SetActiveState(int state);
    int GetStep() const { return m_step; }
    int GetWheelSpeed() const { return m_wheelSpeed; }
    // A speed of 0 is refused (the speed stays as it was).
    void SetWheelSpeed(int speed);

    // One wheel turn: step = delta / wheelSpeed (integer division); always emits StepChanged.
    void Wheel(int delta);

signals:
    void StepChanged();

private:
    QUuid m_id;
    int m_activeState = 0;
    int m_step = 0;
    int m_wheelSpeed = 1;
};
