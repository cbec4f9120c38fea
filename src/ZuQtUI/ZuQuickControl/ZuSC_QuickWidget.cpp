/*
 * Equips the host with the full registry and the start values that its screens read through the
 * "ZuSC" context property. Later changes reach QML through the notify signals.
 */
#include "ZuSC_QuickWidget.h"

#include "ZuSC_SetAndNotify.h"

#include "ZuSC_ObjectCore.h"

ZuSC_QuickWidget::ZuSC_QuickWidget(QWidget *parent)
    : ZuSC_AQuickHost(parent)
{
    _setCore(std::make_unique<ZuSC_ObjectCore>(this));
    setStarEmitRate(5);
    setStarLifeSpan(4800);
#if !defined(ZU_UPDATER_BUILD)
    setIsNeedSheet(true);
#endif
}

ZuSC_QuickWidget::~ZuSC_QuickWidget()
{
    // The screen reads properties of this class, so it has to go while those members still exist.
    _tearDown();
}

QWidget *ZuSC_QuickWidget::getWidget()
{
    return this;
}

void ZuSC_QuickWidget::setStarEmitRate(int rate)
{
    ZuSC_SetAndNotify(this, m_emitRate, rate, &ZuSC_QuickWidget::starChanged);
}

void ZuSC_QuickWidget::setStarLifeSpan(int lifeSpan)
{
    ZuSC_SetAndNotify(this, m_lifeSpan, lifeSpan, &ZuSC_QuickWidget::starChanged);
}

#if !defined(ZU_UPDATER_BUILD)
void ZuSC_QuickWidget::setIsNeedSheet(bool isNeedSheet)
{
    m_isNeedSheet = isNeedSheet;
    emit isNeedChanged();
}
#endif
