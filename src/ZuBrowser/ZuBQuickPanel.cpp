/*
 * Keeps a copy of the panel's size for the screen's bindings and controls when the screen is
 * loaded and unloaded.
 */
#include "ZuBQuickPanel.h"

#include <QQmlContext>
#include <QResizeEvent>

ZuBQuickPanel::ZuBQuickPanel(QWidget *parent)
    : QQuickWidget(parent)
    , m_width(width())
    , m_height(height())
{
    setResizeMode(QQuickWidget::SizeRootObjectToView);
}

void ZuBQuickPanel::loadScreen(const QUrl &source)
{
    rootContext()->setContextProperty(QStringLiteral("ZuParentWidget"), this);
    setSource(source);
}

ZuBQuickPanel::~ZuBQuickPanel()
{
    // The screen goes while the panel still answers its bindings.
    setSource(QUrl());
}

void ZuBQuickPanel::resizeEvent(QResizeEvent *event)
{
    // The new size is stored and announced before the base class resizes the root object.
    m_width = event->size().width();
    m_height = event->size().height();
    emit SizeChanged();
    QQuickWidget::resizeEvent(event);
}
