/*
 * Hosts a control's QML together with the registry it calls, and controls the order in which the
 * two go.
 */
#include "ZuSC_AQuickHost.h"

#include "ZuQuickRendering.h"
#include "ZuSC_ObjectCore.h"
#include "ZuSiteIconProvider.h"

#include <QQmlEngine>

#include <QResizeEvent>

ZuSC_AQuickHost::ZuSC_AQuickHost(QWidget *parent)
    : QQuickWidget(ZuQuickRendering::PreparedParent(parent))
{
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    engine()->addImageProvider(QLatin1String(ZuSiteIconProvider::Name), new ZuSiteIconProvider);
}

ZuSC_AQuickHost::~ZuSC_AQuickHost()
{
    // Does nothing when a derived destructor has already torn down, because m_core is then null.
    _tearDown();
}

void ZuSC_AQuickHost::_setCore(std::unique_ptr<ZuSC_ObjectCore> core)
{
    m_core = std::move(core);
}

void ZuSC_AQuickHost::_tearDown()
{
    if (!m_core)
        return;
    setSource(QUrl());
    m_core.reset();
}

void ZuSC_AQuickHost::resizeEvent(QResizeEvent *event)
{
    // Stored before the signal, so that bindings woken by it read the new size.
    m_width = event->size().width();
    m_height = event->size().height();
    emit sizeChanged();
    QQuickWidget::resizeEvent(event);
}
