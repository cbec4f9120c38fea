#pragma once

#include "ZuSC_AQuickHost.h"

// Host of the older screens: its registry knows only the first eight control kinds
// (container, attribute table, button, drawer list, edit, image, tab bar, text), so its first
// control gets the key 8. Nothing in the suite makes one; it is offered to hosts of such
// screens.
class ZUQTUI_EXPORT ZuSC_DeclarativeView : public ZuSC_AQuickHost
{
    Q_OBJECT

public:
    explicit ZuSC_DeclarativeView(QWidget *parent = nullptr);
    ~ZuSC_DeclarativeView() override;
};
