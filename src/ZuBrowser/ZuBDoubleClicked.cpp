/*
 * Loads the question's screen and records the answer before emitting, so a slot that reads isYes
 * sees the new choice.
 */
#include "ZuBDoubleClicked.h"

ZuBDoubleClicked::ZuBDoubleClicked(QWidget *parent)
    : ZuBQuickPanel(parent)
{
    loadScreen(QUrl(QStringLiteral("qrc:/ZuBrowser/ZuBDoubleClick.qml")));
}

ZuBDoubleClicked::~ZuBDoubleClicked() = default;

void ZuBDoubleClicked::yesClicked()
{
    m_isYes = true;
    emit yesExit();
}

void ZuBDoubleClicked::noClicked()
{
    m_isYes = false;
    emit windowExit();
}
