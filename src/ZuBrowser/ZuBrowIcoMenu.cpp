/*
 * Loads the menu's QML screen, holds the title it shows and turns a click on its entry into two
 * signals in fixed order.
 */
#include "ZuBrowIcoMenu.h"

ZuBrowIcoMenu::ZuBrowIcoMenu(QWidget *parent)
    : ZuBQuickPanel(parent)
{
    loadScreen(QUrl(QStringLiteral("qrc:/ZuBrowser/ZuBrowIcoMenu.qml")));
}

ZuBrowIcoMenu::~ZuBrowIcoMenu() = default;

void ZuBrowIcoMenu::setProductTitle(const QString &title)
{
    if (title == m_productTitle)
        return;
    m_productTitle = title;
    emit productTitleChanged();
}

void ZuBrowIcoMenu::testClicked()
{
    emit menuExit();
    emit internetOptionsAsked();
}
