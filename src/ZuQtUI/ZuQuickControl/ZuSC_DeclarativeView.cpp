/*
 * Gives the host a registry built for its own class, which selects the shorter set of control
 * kinds.
 */
#include "ZuSC_DeclarativeView.h"

#include "ZuSC_ObjectCore.h"

ZuSC_DeclarativeView::ZuSC_DeclarativeView(QWidget *parent)
    : ZuSC_AQuickHost(parent)
{
    _setCore(std::make_unique<ZuSC_ObjectCore>(this));
    setStyleSheet(QStringLiteral("background-color:#00FF00"));
}

ZuSC_DeclarativeView::~ZuSC_DeclarativeView()
{
    _tearDown();
}
