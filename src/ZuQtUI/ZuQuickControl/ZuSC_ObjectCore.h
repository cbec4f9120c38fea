#pragma once

#include "zuqtui_global.h"

#include "ZuMutex.h"

#include <QList>
#include <QObject>
#include <QString>

class QQuickWidget;
class ZuASC_Object;
class ZuSC_DeclarativeView;
class ZuSC_QuickWidget;

// The control registry of one host. It keeps one prototype per control class and makes, on
// demand from QML, one control per QML control item, identified by a key that is never reused.
// QML items reach their control by key; the program finds a control by the name its QML item
// gave it. The registry owns every control it made.
class ZUQTUI_EXPORT ZuSC_ObjectCore : public QObject
{
    Q_OBJECT

public:
    // Publishes the context properties "ZuSC", "ZuSCControlCore" and "ZuQMLDebuger" in the
    // host's root context and makes the prototypes of every control kind the host knows.
    explicit ZuSC_ObjectCore(ZuSC_QuickWidget *host);
    explicit ZuSC_ObjectCore(ZuSC_DeclarativeView *host);
    ~ZuSC_ObjectCore() override;

    // The first control, in creation order, whose name equals `name` without regard to case;
    // null when there is none.
    ZuASC_Object *findControlByName(const QString &name);

    ZuSC_QuickWidget *getQuickWidget() const { return m_quickWidget; }
    ZuSC_DeclarativeView *getDeclarativeView() const { return m_declarativeView; }

protected:
    // A new control of that kind (compared without regard to case) named controlName; its key,
    // or -1 when no prototype has that kind.
    Q_INVOKABLE int createControlKey(const QString &controlKind, const QString &controlName = QString());
    // The control made with that key; null when none.
    Q_INVOKABLE QObject *getControlByKey(int key);
    // Deletes the control made with that key; nothing when none.
    Q_INVOKABLE void removeControlByKey(int key);

private:
    void init(QQuickWidget *host, int kindCount);
    int __createID();
    void __registerControl(ZuASC_Object *prototype);

    int m_counter = 0;
    ZuMutex m_mutex;
    QList<ZuASC_Object *> m_controls;
    QList<ZuASC_Object *> m_prototypes;
    ZuSC_QuickWidget *const m_quickWidget = nullptr;
    ZuSC_DeclarativeView *const m_declarativeView = nullptr;
};
