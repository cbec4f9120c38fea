#include "ZuASC_Object.h"

#include <QEvent>
#include <QQmlEngine>

ZuASC_Object::ZuASC_Object(int key)
    : m_key(key)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ZuASC_Object::~ZuASC_Object() = default;

ZuASC_Object *ZuASC_Object::pushChild(ZuASC_Object *child)
{
    return child;
}

bool ZuASC_Object::event(QEvent *event)
{
    if (event->type() == QEvent::DeferredDelete)
        return true;
    return QObject::event(event);
}

void ZuASC_Object::setControlName(const QString &name)
{
    if (name == m_controlName)
        return;
    m_controlName = name;
    emit controlNameChanged();
}

void ZuASC_Object::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit visibleChanged();
}
