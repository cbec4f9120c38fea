/*
 * Sets up a Quick widget with the QML types and helper objects that the pages use, then routes its
 * input. Each resize is stored and announced to QML. Wheel turns go either to the icon size or to
 * the current wheel item, and afterwards to the scene as well. Drag and drop events are refused so
 * that they reach the parent.
 */
#include "ZuDeclarativeView.h"

#include "QGlobalMouseWheelManager.h"
#include "QQMLItem_MouseWheel.h"
#include "ZuQMLDebuger.h"
#include "ZuQMLHelper.h"
#include "ZuQuickCmd.h"
#include "ZuQuickFileCmdItem.h"
#include "ZuQuickFileItem.h"
#include "ZuQuickRendering.h"
#include "ZuTimer.h"

#include <QDragEnterEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QResizeEvent>
#include <QWheelEvent>

#include <mutex>

ZuDeclarativeView::ZuDeclarativeView(QWidget *parent)
    : QQuickWidget(ZuQuickRendering::PreparedParent(parent))
{
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    setAcceptDrops(true);
    setStyleSheet(QStringLiteral("background-color:#FFFF00"));
    // Types and context properties have to be in place before a caller sets the source, because
    // the page resolves them while it loads.
    registerTypes();

    QQmlContext *context = rootContext();
    context->setContextProperty(QStringLiteral("ZuQMLDebuger"), ZuQMLDebuger::instance());
    context->setContextProperty(QStringLiteral("ZuQMLTimer"), ZuTimer::instance());
    context->setContextProperty(QStringLiteral("ZuQMLHelper"), ZuQMLHelper::instance());
}

void ZuDeclarativeView::registerTypes()
{
    // Every view constructor comes through here, and the flag lets only the first call register
    // the types.
    static std::once_flag once;
    std::call_once(once, [] {
        qmlRegisterType<ZuQuickFileItem>("com.zutv", 1, 0, "TreeItemFile");
        qmlRegisterType<ZuQuickFileCmdItem>("com.zutv", 1, 0, "TreeCmdItemFile");
        qmlRegisterType<zufile_browser::ZuQuickCmd>("com.zutv", 1, 0, "ZuQuickCmd");
        qmlRegisterType<QQMLItem_MouseWheel>("com.zutv", 1, 0, "ItemMouseWheel");
    });
}

void ZuDeclarativeView::resizeEvent(QResizeEvent *event)
{
    // Both values are stored before the signal, since QML bindings read them again while it is
    // being emitted.
    m_width = event->size().width();
    m_height = event->size().height();
    emit SizeChanged();
    QQuickWidget::resizeEvent(event);
}

void ZuDeclarativeView::wheelEvent(QWheelEvent *event)
{
    const QPoint angle = event->angleDelta();
    // The vertical turn wins and the horizontal one counts only when there is no vertical: (120,
    // 0) gives 120, (120, -120) gives -120.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (event->modifiers() & Qt::ControlModifier) {
        if (delta < 0)
            ZuQMLHelper::instance()->CutIconSize();
        else
            ZuQMLHelper::instance()->AddIconSize();
    } else if (QQMLItem_MouseWheel *item = QGlobalMouseWheelManager::instance()->GetCurrentItem()) {
        // Writing state 0 also makes an item current, so this test is what keeps such an item from
        // receiving steps.
        if (item->GetActiveState() != 0)
            item->Wheel(delta);
    }
    QQuickWidget::wheelEvent(event);
}

// Ignored drag events travel on to the parent widget, which takes dropped files.
void ZuDeclarativeView::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore();
}

void ZuDeclarativeView::dragMoveEvent(QDragMoveEvent *event)
{
    event->ignore();
}

void ZuDeclarativeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->ignore();
}

void ZuDeclarativeView::dropEvent(QDropEvent *event)
{
    event->ignore();
}
