/*
 * Hosts a declarative view in a widget whose native window can be made a child of a foreign one.
 * The constructor embeds first and creates the view afterwards; LoadFile then fills that view, and
 * resizeEvent keeps it covering the widget.
 */
#include "QWinQuickWidget.h"

#include "ZuDeclarativeView.h"

#include <QFileInfo>
#include <QQmlContext>
#include <QResizeEvent>
#include <QWindow>

QWinQuickWidget::QWinQuickWidget(WId parentWindow, QObject *parentObject, Qt::WindowFlags flags)
    : QWidget(nullptr, flags)
{
    // A widget's QObject parent must be a widget, so the owner is followed by its signal.
    if (parentObject)
        connect(parentObject, &QObject::destroyed, this, [this] { delete this; });
    if (parentWindow)
        EmbedInto(parentWindow);
    __QuickInit();
}

QWinQuickWidget::~QWinQuickWidget()
{
    // The foreign window would take our native window with it: hand it back first.
    if (m_nativeParent) {
        hide();
        if (QWindow *own = windowHandle())
            own->setParent(nullptr);
        delete m_nativeParent;
    }
}

void QWinQuickWidget::__QuickInit()
{
    m_view = new ZuDeclarativeView(this);
    m_view->setGeometry(rect());
}

void QWinQuickWidget::EmbedInto(WId parentWindow)
{
    // Wraps the foreign window without creating it; the destructor deletes this wrapper after
    // detaching our own window from it.
    m_nativeParent = QWindow::fromWinId(parentWindow);
    if (!m_nativeParent) {
        qWarning("QWinQuickWidget: cannot embed into the native window %llu; shown as a window of its own",
                 static_cast<unsigned long long>(parentWindow));
        return;
    }
    // windowHandle() is null until the widget has a native window, so the attribute and the
    // winId() call have to come before the reparenting.
    setAttribute(Qt::WA_NativeWindow);
    winId();
    windowHandle()->setParent(m_nativeParent);
}

void QWinQuickWidget::LoadFile(const QString &path)
{
    if (!m_view)
        return;
    // Set before the source, so that bindings find the name while the page loads.
    m_view->rootContext()->setContextProperty(QStringLiteral("ZU_QuickWidget"), m_view);
    m_view->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    setStyleSheet(QStringLiteral("background-color:#FF00FF"));
}

void QWinQuickWidget::resizeEvent(QResizeEvent *event)
{
    // A resize can arrive before __QuickInit has made the view.
    if (m_view)
        m_view->setGeometry(0, 0, event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}
