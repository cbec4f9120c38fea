#pragma once

#include "ZuSC_AQuickHost.h"

// QtQuick 2 host of the controls, with its own control registry (getCoreObejct). The caller
// loads a screen with setSource and places getWidget() in its layouts. Destroying the host
// tears its screen down, then deletes its controls.
class ZUQTUI_EXPORT ZuSC_QuickWidget : public ZuSC_AQuickHost
{
    Q_OBJECT
    Q_PROPERTY(int emitRate READ getStarEmitRate NOTIFY starChanged)
    Q_PROPERTY(int lifeSpan READ getStarLifeSpan NOTIFY starChanged)
#if !defined(ZU_UPDATER_BUILD)
    Q_PROPERTY(bool isNeedSheet READ getIsNeedSheet NOTIFY isNeedChanged)
#endif

public:
    explicit ZuSC_QuickWidget(QWidget *parent = nullptr);
    ~ZuSC_QuickWidget() override;

    // The widget that places the view in a layout (the host itself).
    QWidget *getWidget();

    // Emission rate and particle life span (ms) of the screens' star background.
    int getStarEmitRate() const { return m_emitRate; }
    int getStarLifeSpan() const { return m_lifeSpan; }
    void setStarEmitRate(int rate);
    void setStarLifeSpan(int lifeSpan);

#if !defined(ZU_UPDATER_BUILD)
    // Whether the form panel shows a sheet; the setter always tells QML.
    bool getIsNeedSheet() const { return m_isNeedSheet; }
    void setIsNeedSheet(bool isNeedSheet);
#endif

signals:
    void starChanged();
#if !defined(ZU_UPDATER_BUILD)
    void isNeedChanged();
#endif

private:
    int m_emitRate = 0;
    int m_lifeSpan = 0;
#if !defined(ZU_UPDATER_BUILD)
    bool m_isNeedSheet = false;
#endif
};
