#pragma once

#include "zuqtui_global.h"

#include <QObject>
#include <QString>

// Base of every control that a QML item of a host is paired with. A control is made by the
// host's registry (ZuSC_ObjectCore) and lives until the registry removes it or goes itself:
// deleteLater() is ignored, so QML or a queued call can never take a control from under the
// registry.
class ZUQTUI_EXPORT ZuASC_Object : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString controlName READ getControlName WRITE setControlName NOTIFY controlNameChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)

public:
    ~ZuASC_Object() override;

    virtual ZuASC_Object *pushChild(ZuASC_Object *child);
    // The kind text that QML passes to ZuSC_ObjectCore::createControlKey ("zusc_button", ...).
    virtual QString getControlKind() const = 0;
    // A new object of the same class with the given key; the caller owns it.
    virtual ZuASC_Object *createNew(int key) const = 0;

    bool event(QEvent *event) override;

    int getKey() const { return m_key; }
    QString getControlName() const { return m_controlName; }
    bool isVisible() const { return m_visible; }
    void setControlName(const QString &name);
    void setVisible(bool visible);

signals:
    void controlNameChanged();
    void visibleChanged();

protected:
    explicit ZuASC_Object(int key);

private:
    const int m_key;
    QString m_controlName;
    bool m_visible = true;
};
