#include "ZuBDoubleClicked.h"

ZuBDoubleClicked::ZuBDoubleClicked(QWidget *parent)
    : ZuBQuickPanel(QUrl(QStringLiteral("qrc:/ZuBrowser/ZuBDoubleClick.qml")), parent)
{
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
