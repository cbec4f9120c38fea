/*
 * Passes the slot's call on to the signal overload with text().
 */
#include "ZuPushButton.h"

ZuPushButton::ZuPushButton(QWidget *parent)
    : QPushButton(parent)
{
}

ZuPushButton::~ZuPushButton() = default;

void ZuPushButton::btnClicked()
{
    emit btnClicked(text());
}
