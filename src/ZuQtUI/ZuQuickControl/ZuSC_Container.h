#pragma once

#include "ZuASC_Object.h"

#include <QPointer>
#include <QRect>

class QWidget;

// Placeholder (kind "zusc_container") that keeps a widget of the caller on the rectangle of its
// QML item. The coordinates are those of the item within its parent item, so the widget's
// parent must stand where that parent item stands. The widget stays the caller's; a widget that
// is deleted is simply forgotten.
class ZUQTUI_EXPORT ZuSC_Container : public ZuASC_Object
{
    Q_OBJECT

public:
    ZuSC_Container();
    explicit ZuSC_Container(int key);

    QString getControlKind() const override;
    ZuASC_Object *createNew(int key) const override;

    void setWidget(QWidget *widget);
    QWidget *getWidget() const { return m_widget; }
    QRect getRect() const { return m_rect; }

    Q_INVOKABLE void qml_Resize(int x, int y, int width, int height);

private:
    QRect m_rect;
    QPointer<QWidget> m_widget;
};
