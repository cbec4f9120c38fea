/*
 * Keeps a QWidget on the rectangle that the QML item reports, whichever of the two arrives first.
 */
#include "ZuSC_Container.h"

#include <QWidget>

ZuSC_Container::ZuSC_Container()
    : ZuSC_Container(-1)
{
}

ZuSC_Container::ZuSC_Container(int key)
    : ZuASC_Object(key)
{
}

QString ZuSC_Container::getControlKind() const
{
    return QStringLiteral("zusc_container");
}

ZuASC_Object *ZuSC_Container::createNew(int key) const
{
    return new ZuSC_Container(key);
}

void ZuSC_Container::setWidget(QWidget *widget)
{
    m_widget = widget;
    // A widget set after the layout takes the last rectangle at once, without waiting for another
    // resize.
    if (m_widget)
        m_widget->setGeometry(m_rect);
}

void ZuSC_Container::qml_Resize(int x, int y, int width, int height)
{
    // Stored even without a widget, so that setWidget can apply it later.
    m_rect = QRect(x, y, width, height);
    if (m_widget)
        m_widget->setGeometry(m_rect);
}
