/*
 * Base behaviour of the controls: C++ ownership, change signals for name and visibility, and
 * protection from deferred deletion. A plain delete still destroys the object.
 */
#include "ZuASC_Object.h"

#include "ZuSC_SetAndNotify.h"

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
    // The base records nothing; it passes the child back unchanged.
    return child;
}

bool ZuASC_Object::event(QEvent *event)
{
    // QObject::event would delete the object here; reporting the event as handled drops the
    // request.
    if (event->type() == QEvent::DeferredDelete)
        return true;
    return QObject::event(event);
}

void ZuASC_Object::setControlName(const QString &name)
{
    ZuSC_SetAndNotify(this, m_controlName, name, &ZuASC_Object::controlNameChanged);
}

void ZuASC_Object::setVisible(bool visible)
{
    ZuSC_SetAndNotify(this, m_visible, visible, &ZuASC_Object::visibleChanged);
}
