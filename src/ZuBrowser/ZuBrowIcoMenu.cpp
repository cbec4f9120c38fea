#include "ZuBrowIcoMenu.h"

ZuBrowIcoMenu::ZuBrowIcoMenu(QWidget *parent)
    : ZuBQuickPanel(QUrl(QStringLiteral("qrc:/ZuBrowser/ZuBrowIcoMenu.qml")), parent)
{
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
