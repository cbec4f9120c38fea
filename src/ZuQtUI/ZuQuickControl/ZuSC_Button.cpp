/*
 * Relays a click reported by the QML item to the program as the clicked() signal, and makes
 * further buttons by key.
 */
#include "ZuSC_Button.h"

ZuSC_Button::ZuSC_Button()
    : ZuSC_Button(-1)
{
}

ZuSC_Button::ZuSC_Button(int key)
    : ZuASC_Object(key)
{
}

QString ZuSC_Button::getControlKind() const
{
    return QStringLiteral("zusc_button");
}

ZuASC_Object *ZuSC_Button::createNew(int key) const
{
    return new ZuSC_Button(key);
}

void ZuSC_Button::qml_Clicked()
{
    emit clicked();
}
